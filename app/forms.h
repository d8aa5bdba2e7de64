#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/data_module.h"
#include "data/installation_config.h"
#include "data/session_rights.h"

namespace velt {

#define VELT_WINDOW(Class, member, source) class Class;
#include "app/window_list.h"
#undef VELT_WINDOW

// Owner of the data module and of every window, created once in the start-up order;
// windows reach each other through it, as a chooser writes into its caller.
class Forms {
public:
    // The command-line arguments name the data source, or the server and database.
    explicit Forms(std::vector<std::string> arguments = {},
                   InstallationConfig installation = InstallationConfig::load());
    ~Forms();

    const std::vector<std::string>& arguments() const { return arguments_; }
    ConnectionTarget target() const {
        ConnectionTarget t = ConnectionTarget::fromArguments(arguments_);
        t.sslRootCert = installation_.sslRootCert;
        return t;
    }
    const InstallationConfig& installation() const { return installation_; }
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

private:
    std::vector<std::string> arguments_;
    InstallationConfig installation_;

public:
    // What the person logged in may do, set by the login; no group is held before it.
    SessionRights rights;

    std::unique_ptr<TDataModule6> DataModule6;
    // The windows of app/window_list.h, each under its name: forms().Form45.
#define VELT_WINDOW(Class, member, source) std::unique_ptr<Class> member;
#include "app/window_list.h"
#undef VELT_WINDOW
};

// The program's registry; it exists from the creation of a Forms until its end.
Forms& forms();
// Its data module.
TDataModule6& dm();

} // namespace velt
