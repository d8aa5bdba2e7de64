// installation.conf, read one way: the client's parser and velt-db's (tools/installation-conf.sh)
// against one table of cases, and what either does with a file others may change.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/installation_config.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

// Root of the source tree; the case table and the velt-db tools are found under it.
const std::string kSource = VELT_SOURCE_DIR;

// One row of installation_conf_cases.txt. The name identifies the case, the text is the whole
// file, and the key is looked up.
struct ConfCase {
    std::string name;
    std::string text;
    std::string key;
    std::optional<std::string> value;  // nothing: the file does not set the key
};
// Lets gtest show a failing parameter by its case name.
void PrintTo(const ConfCase& c, std::ostream* os) { *os << c.name; }

// Undoes the table's backslash escapes: \n \r \t, \s for a blank, \| and \\, and \x followed by
// two hex digits for one byte. For example, "a\sb" becomes "a b". A backslash at the end of the
// field is kept as it is, and any other escape throws, so a typo in the table stops the suite.
std::string unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        char c = field[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 's': out += ' '; break;
        case '|': out += '|'; break;
        case '\\': out += '\\'; break;
        case 'x':
            out += char(std::stoi(field.substr(i + 1, 2), nullptr, 16));
            i += 2;
            break;
        default: throw std::runtime_error("unknown escape \\" + std::string(1, c) + " in " + field);
        }
    }
    return out;
}

// Reads lines of the form NAME | TEXT | KEY | =VALUE or NAME | TEXT | KEY | absent, skipping blank
// lines and lines starting with #. Only the first three " | " separators split the line, so the
// last field may contain more of them. It runs while the suite is instantiated, so a missing or
// malformed table fails before any case runs.
std::vector<ConfCase> readCases() {
    std::ifstream in(kSource + "/tests/data/installation_conf_cases.txt");
    if (!in) throw std::runtime_error("cannot read tests/data/installation_conf_cases.txt");
    std::vector<ConfCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        size_t from = 0;
        for (int i = 0; i < 3; ++i) {
            size_t bar = line.find(" | ", from);
            if (bar == std::string::npos) throw std::runtime_error("a case needs four fields: " + line);
            fields.push_back(line.substr(from, bar - from));
            from = bar + 3;
        }
        fields.push_back(line.substr(from));
        ConfCase c{fields[0], unescape(fields[1]), fields[2], std::nullopt};
        if (fields[3] != "absent") {
            // A bare "=" means the key is set to an empty value, which differs from absent.
            if (fields[3].empty() || fields[3][0] != '=') throw std::runtime_error("expected =VALUE or absent: " + line);
            c.value = unescape(fields[3].substr(1));
        }
        cases.push_back(c);
    }
    return cases;
}

// A folder standing for $XDG_CONFIG_HOME, with velt-erp/ in it.
class ConfigFolder {
public:
    // mkdtemp fills in the trailing XXXXXX of the template, so every name passed in must end with
    // it.
    ConfigFolder(const std::string& name = "velt-conf-XXXXXX") {
        std::string tmpl = "/tmp/" + name;
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ + "/velt-erp");
    }
    // Removes the whole folder, including the written file.
    ~ConfigFolder() { std::filesystem::remove_all(dir_); }
    const std::string& dir() const { return dir_; }
    std::string file() const { return dir_ + "/velt-erp/installation.conf"; }
    // Writes first and then sets the mode, so the file ends up with exactly the given bits
    // whatever the process umask did on creation.
    void write(const std::string& text, mode_t mode = 0600) const {
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
        if (chmod(file().c_str(), mode) != 0) throw std::runtime_error("chmod");
    }
    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    mode_t mode() const {
        struct stat st {};
        stat(file().c_str(), &st);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file type. If stat fails, st stays zeroed and the result is 0.
        return st.st_mode & 07777;
    }

private:
    std::string dir_;
};

// Single-quotes s for a POSIX shell, writing each inner quote as '\''; for example, it's becomes
// 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct ShellRun {
    int status;
    std::string out;
};

// Captures only standard output. The status is the exit code, or -1 when the command did not exit
// normally.
ShellRun shell(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) throw std::runtime_error("popen");
    std::string out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// `velt-db conf KEY` on the folder's file: the value, or nothing when it exits 1.
std::optional<std::string> veltDbConf(const ConfigFolder& folder, const std::string& key) {
    // Pointing XDG_CONFIG_HOME at the folder makes velt-db read the folder's
    // velt-erp/installation.conf.
    ShellRun r = shell("XDG_CONFIG_HOME=" + quoted(folder.dir()) + " " + quoted(kSource + "/tools/velt-db") + " conf " +
                  quoted(key));
    // Exit status 1 with no output means the key is not set. Any other failure, or output without
    // a final newline, throws. The one trailing newline is removed before the value is returned.
    if (r.status == 1 && r.out.empty()) return std::nullopt;
    if (r.status != 0) throw std::runtime_error("velt-db conf exited with " + std::to_string(r.status));
    if (r.out.empty() || r.out.back() != '\n') throw std::runtime_error("velt-db conf printed no line: " + r.out);
    r.out.pop_back();
    return r.out;
}

class ConfLines : public ::testing::TestWithParam<ConfCase> {};

// Both readers must agree with the table: the client's parser works on the text directly, and
// velt-db works on the same text written to a file.
TEST_P(ConfLines, ReadTheSameByTheClientAndByVeltDb) {
    const ConfCase& c = GetParam();
    auto settings = parseInstallationSettings(c.text);
    auto it = settings.find(c.key);
    std::optional<std::string> client = it == settings.end() ? std::nullopt : std::optional<std::string>(it->second);
    EXPECT_EQ(client, c.value) << "the client";

    ConfigFolder folder;
    // The default mode 0600 keeps permission checks from refusing the file, so only the parsing is
    // compared.
    folder.write(c.text);
    EXPECT_EQ(veltDbConf(folder, c.key), c.value) << "velt-db";
}

// Case names become test names, so each must be unique and usable as a gtest name.
INSTANTIATE_TEST_SUITE_P(Cases, ConfLines, ::testing::ValuesIn(readCases()),
                         [](const auto& info) { return info.param.name; });

// ---- A file others may change ----

struct ModeCase {
    const char* name;
    mode_t mode;
    // Whether loadFile must accept the file; when it does not, every value must come back empty.
    bool password;  // the file holds access_password
    bool used;
    bool warned;    // a notice although the file is used
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ConfModes : public ::testing::TestWithParam<ModeCase> {};

// Writes an access code, a user and optionally a password with the given mode, then checks the
// fields loadFile reports, its notice, and velt-db's answer for the same file.
TEST_P(ConfModes, DecideWhetherTheFileIsUsed) {
    const ModeCase& c = GetParam();
    ConfigFolder folder;
    folder.write(std::string("access_code=4321\naccess_user=kassa\n") + (c.password ? "access_password=pw\n" : ""),
                 c.mode);
    // A refused file still yields a config: path is filled and refused is set. Only a missing file
    // yields none.
    auto config = InstallationConfig::loadFile(folder.file());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->path, folder.file());
    EXPECT_EQ(config->refused, !c.used);
    EXPECT_EQ(config->accessCode, c.used ? "4321" : "");
    EXPECT_EQ(config->accessUser, c.used ? "kassa" : "");
    EXPECT_EQ(config->hasAccessCode(), c.used);
    EXPECT_EQ(config->accessPassword, c.used && c.password ? "pw" : "");
    if (c.used && !c.warned) {
        EXPECT_EQ(config->notice, "");
    } else if (c.used) {
        EXPECT_EQ(config->notice, "Файл настроек " + folder.file() +
                                      " хранит пароль, а прочитать его могут другие пользователи.\n"
                                      "Исправьте права файла: chmod 600 " + folder.file());
    } else {
        EXPECT_EQ(config->notice, "Файл настроек " + folder.file() +
                                      " могут изменять другие пользователи, поэтому программа его не "
                                      "использует (код доступа не действует).\n"
                                      "Исправьте права файла: chmod 600 " + folder.file());
    }
    // velt-db reads the same file the same way, or refuses it too.
    EXPECT_EQ(veltDbConf(folder, "access_code"), c.used ? std::optional<std::string>("4321") : std::nullopt);
}

// Any group or other write bit (020 or 002) refuses the file. Read bits (040 or 004) only produce
// a notice, and only when a password is present. So 0640 with a password is used with a warning,
// 0644 without one is used silently, and 0400 behaves like 0600.
INSTANTIATE_TEST_SUITE_P(Modes, ConfModes, ::testing::Values(
    ModeCase{"OwnerOnly", 0600, true, true, false},
    ModeCase{"OwnerReadsOnly", 0400, true, true, false},
    ModeCase{"GroupReadsAPassword", 0640, true, true, true},
    ModeCase{"OthersReadAPassword", 0604, true, true, true},
    ModeCase{"OthersReadNoPassword", 0644, false, true, false},
    ModeCase{"GroupWrites", 0620, true, false, false},
    ModeCase{"OthersWrite", 0602, false, false, false},
    ModeCase{"EverybodyWrites", 0666, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The path contains blanks and a single quote. The notice must end with the chmod command quoted
// as the shell needs it, and running that text must leave the mode at 0600 so the next load is no
// longer refused.
TEST(InstallationFile, TheFixCanBePastedForAPathWithBlanks) {
    ConfigFolder folder("velt conf 'x' XXXXXX");
    // Mode 0660 has the group write bit set, so this file is refused at first.
    folder.write("access_code=1\n", 0660);
    auto config = InstallationConfig::loadFile(folder.file());
    ASSERT_TRUE(config);
    std::string fix = "chmod 600 " + quoted(folder.file());
    EXPECT_EQ(config->notice.substr(config->notice.size() - fix.size()), fix);
    // Pasted into a shell, the fix works.
    EXPECT_EQ(shell(fix).status, 0);
    EXPECT_EQ(folder.mode(), 0600);
    EXPECT_FALSE(InstallationConfig::loadFile(folder.file())->refused);
}

// The plant's CA and the report service, taken by the client and read alike by velt-db.
TEST(InstallationFile, NamesThePlantsCaAndTheReportService) {
    ConfigFolder folder;
    folder.write("ssl_root_cert = \"/etc/velt-erp/plant ca.crt\"\nreport_service=velt_erp_reports\n", 0644);
    auto config = InstallationConfig::loadFile(folder.file());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->sslRootCert, "/etc/velt-erp/plant ca.crt");
    EXPECT_EQ(config->reportService, "velt_erp_reports");
    EXPECT_EQ(config->notice, "");
    EXPECT_EQ(veltDbConf(folder, "ssl_root_cert"), std::optional<std::string>("/etc/velt-erp/plant ca.crt"));
    EXPECT_EQ(veltDbConf(folder, "report_service"), std::optional<std::string>("velt_erp_reports"));
}

// Nothing was written, so loadFile returns no config at all rather than a refused one.
TEST(InstallationFile, AMissingFileIsNoFile) {
    ConfigFolder folder;
    EXPECT_FALSE(InstallationConfig::loadFile(folder.file()));
}

// ---- velt-db's own file ----

// An older installation kept the bootstrap account here; the upgrade takes its lines out and
// leaves every other line as it was, the file readable by its owner alone.
TEST(InstallationFile, VeltDbRemovesTheBootstrapAccount) {
    ConfigFolder folder;
    folder.write("# settings of the plant\n"
                 "bootstrap_user=sys\n"
                 "access_code=4321\r\n"
                 "  bootstrap_password = \"old secret\"\r\n"
                 "# bootstrap_password=kept as a comment\n"
                 "bootstrap_users=a key of another name\n"
                 "access_user=kassa",
                 0644);
    ShellRun r = shell("bash -c 'set -euo pipefail; source \"$1\"; installation_conf_remove \"$2\" bootstrap_user "
                  "bootstrap_password' _ " +
                  quoted(kSource + "/tools/installation-conf.sh") + " " + quoted(folder.file()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(folder.read(), "# settings of the plant\n"
                             "access_code=4321\r\n"
                             "# bootstrap_password=kept as a comment\n"
                             "bootstrap_users=a key of another name\n"
                             "access_user=kassa\n");
    // The removal also narrows the mode from 0644 to 0600.
    EXPECT_EQ(folder.mode(), 0600);
    EXPECT_EQ(veltDbConf(folder, "bootstrap_password"), std::nullopt);
    EXPECT_EQ(veltDbConf(folder, "access_code"), "4321");
}

// The file velt-db wrote for the test cluster (tests/support/cluster runs velt-db create).
TEST(InstallationFile, VeltDbWritesNoBootstrapAccount) {
    // The file lies under the cluster root's config folder, the place XDG_CONFIG_HOME would name
    // for velt-erp.
    std::string path = test::TestCluster::instance().root() + "/config/velt-erp/installation.conf";
    auto config = InstallationConfig::loadFile(path);
    ASSERT_TRUE(config) << path;
    EXPECT_EQ(config->notice, "");
    // The file has exactly one access_code line, yet hasAccessCode() is false for it.
    EXPECT_FALSE(config->hasAccessCode());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    auto settings = parseInstallationSettings(text.str());
    EXPECT_EQ(settings.count("bootstrap_user"), 0u);
    EXPECT_EQ(settings.count("bootstrap_password"), 0u);
    EXPECT_EQ(settings.count("access_code"), 1u);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The written file must have exactly mode 0600, with no group or other bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

} // namespace
} // namespace velt
