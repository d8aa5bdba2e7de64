/*
 * Turns the server's group memberships of the current login into SessionRights, with a few fixed
 * login names forced into limited or observer.
 */
#include "data/session_rights.h"

#include "data/row_access.h"

namespace velt {

SessionRights SessionRights::fromGroups(const std::string& loginName, bool admin, bool limited, bool observer) {
    SessionRights r;
    r.admin = admin;
    r.observer = observer || loginName == "econom";
    // An observer is always limited as well, whether the observer flag came from the group or from
    // the login name.
    r.limited = limited || r.observer || loginName == "vestra" || loginName == "morion" || loginName == "calvex";
    return r;
}

SessionRights SessionRights::ofLogin(Connection& connection, const std::string& loginName) {
    // By oid, not by name: pg_has_role raises for a role name the server does not know.
    auto row = queryRow(connection,
                        "select bool_or(rolname = 'velt_admin') as admin, bool_or(rolname = 'velt_limited') as limited, "
                        "bool_or(rolname = 'velt_observer') as observer from pg_catalog.pg_roles "
                        "where rolname in ('velt_admin', 'velt_limited', 'velt_observer') "
                        "and pg_has_role(current_user, oid, 'member')");
    // bool_or over no matching rows still returns one row of nulls, and flag() reads null as
    // false, so an absent group is not held.
    auto held = [&row](std::string_view group) { return row && row->flag(group); };
    return fromGroups(loginName, held("admin"), held("limited"), held("observer"));
}

} // namespace velt
