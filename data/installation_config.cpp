/*
 * Reads installation.conf. load tries the user's file and then the system file, and keeps the
 * first one that opens. loadFile checks the file's permission bits before using any setting, then
 * parses the text into a key map with parseInstallationSettings and copies the known keys into
 * InstallationConfig. A file that others may write yields a config with only path, notice and
 * refused set.
 */
#include "data/installation_config.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velt {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The fix a person can paste into a shell.
std::string chmodCommand(const std::string& path) {
    // Characters outside this set force quoting. Each single quote inside is written as '\'' so
    // the shell reads the path literally: "/home/a b" becomes chmod 600 '/home/a b'.
    bool plain = path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") ==
                 std::string::npos;
    if (plain) return "chmod 600 " + path;
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "chmod 600 " + quoted + "'";
}

} // namespace

std::map<std::string, std::string> parseInstallationSettings(std::string_view text) {
    std::map<std::string, std::string> settings;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without LF is still read, because substr(0, npos) takes the rest of the
        // text.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The CR is dropped before trimming, so "a=b\r" gives the value "b".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trimBlanks(line);
        // The comment test comes after trimming, so blanks may stand before "#".
        if (line.empty() || line.front() == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = trimBlanks(line.substr(0, eq));
        std::string_view value = trimBlanks(line.substr(eq + 1));
        if (key.empty()) continue;
        // Only one outer pair of quotes is removed. A single '"' (size 1), or a quote at one end
        // only, is kept.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Assignment, not insert, lets a repeated key keep its last value.
        settings[std::string(key)] = std::string(value);
    }
    return settings;
}

std::string InstallationConfig::userConfigDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset. Without HOME the path is relative to the working
    // directory: "./.config/velt-erp".
    if (xdg && *xdg) return std::string(xdg) + "/velt-erp";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/velt-erp";
}

std::optional<InstallationConfig> InstallationConfig::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    InstallationConfig c;
    c.path = path;
    struct stat st {};
    // If stat fails, st stays zeroed, the file is read normally, and no permission warning can
    // arise.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH))) {
        c.refused = true;
        c.notice = "Файл настроек " + path +
                   " могут изменять другие пользователи, поэтому программа его не использует "
                   "(код доступа не действует).\nИсправьте права файла: " +
                   chmodCommand(path);
        return c;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto settings = parseInstallationSettings(text.str());
    auto take = [&settings](const char* key, std::string& into) {
        if (auto it = settings.find(key); it != settings.end()) into = it->second;
    };
    take("access_code", c.accessCode);
    take("access_user", c.accessUser);
    take("access_password", c.accessPassword);
    take("ssl_root_cert", c.sslRootCert);
    take("report_service", c.reportService);
    // A readable password is still used; the notice only warns about it.
    if (!c.accessPassword.empty() && (st.st_mode & (S_IRGRP | S_IROTH)))
        c.notice = "Файл настроек " + path + " хранит пароль, а прочитать его могут другие пользователи.\n"
                   "Исправьте права файла: " + chmodCommand(path);
    return c;
}

InstallationConfig InstallationConfig::load() {
    // The user's own file, when there is one, is the installation's word, even when refused.
    if (auto c = loadFile(userConfigDir() + "/installation.conf")) return *c;
    if (auto c = loadFile("/etc/velt-erp/installation.conf")) return *c;
    // When neither file opens, the result is empty settings with an empty path and no notice.
    return {};
}

} // namespace velt
