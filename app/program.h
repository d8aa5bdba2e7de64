#pragma once
#include <string>
#include <vector>

#include "data/installation_config.h"

namespace velt {

// The client's run once a driver is in place: the stored look applied, every window
// created, what the installation file needs saying said, the login window shown until the
// program ends. Nothing connects before the person logs in with his own login.
// Returns the process exit code.
int runClient(const std::vector<std::string>& arguments, InstallationConfig installation = InstallationConfig::load());

} // namespace velt
