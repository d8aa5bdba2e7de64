#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velt {

// installation.conf: the installation's optional access code. Nothing secret is built into
// the client. The client reads the file in the user's configuration folder
// ($XDG_CONFIG_HOME/velt-erp, default ~/.config/velt-erp), else /etc/velt-erp.
//
// How the file reads, for the client and for velt-db alike (tools/installation-conf.sh reads it
// the same way; tests/data/installation_conf_cases.txt holds what both must read; the
// administrator's account of it is docs/installation.md):
// - one setting a line, `key=value`; a line without "=" or with nothing before it says nothing;
// - a line ends at LF, and a CR right before the LF belongs to the line end;
// - blanks (spaces and tabs) around the key and around the value are dropped;
// - a line whose first non-blank character is "#" is a comment; a "#" after the key is part
//   of the value;
// - a value that starts and ends with a double quote is what stands between the two quotes,
//   blanks and quotes inside included, with no escapes; a quote at one end only is kept;
// - keys are exact (case counts); unknown keys are ignored; a key given twice keeps its last value.
//
// A file others may write (the group or other write bit) is not used: whoever may change it
// could give himself the access code's account. A file that holds a password and that others
// may read is used, with a warning.
struct InstallationConfig {
    std::string accessCode;  // empty: no access code
    // The account the access code logs in with; the code works only when both are configured.
    std::string accessUser;
    std::string accessPassword;
    bool hasAccessCode() const { return !accessCode.empty() && !accessUser.empty(); }
    // ssl_root_cert: the plant's CA certificate. When set, the client accepts only a server
    // whose certificate that CA signed for the name it connects to (sslmode=verify-full).
    std::string sslRootCert;
    // report_service: the libpq service the report windows read through (a standby, say);
    // empty: they read through the main connection.
    std::string reportService;
    std::string path;  // the file found; empty when there was none

    // What the person is told about the file at start-up; empty when all is well. When
    // `refused`, none of the file's settings were taken.
    std::string notice;
    bool refused = false;

    static std::string userConfigDir();
    static InstallationConfig load();
    // Nothing when the file cannot be opened.
    static std::optional<InstallationConfig> loadFile(const std::string& path);
};

// The settings of a file's text, by the rules above.
std::map<std::string, std::string> parseInstallationSettings(std::string_view text);

} // namespace velt
