#pragma once

namespace velt {

// The moment this client was built: yyyymmdd and seconds since midnight.
int buildDate();
int buildTime();
// The schema version (the highest migration of sql/migrations) this client is built for.
int schemaVersion();

} // namespace velt
