#pragma once
#include <string>

namespace velt {

class Connection;

// What the person logged in may do, decided once at login from the group roles his login
// belongs to on the server. The server grants each group its rights; the windows hide or
// disable what the group may not do, so that nobody is offered what the server refuses.
//   velt_admin     everything, clearing the database too; moves the build stamp forward
//   velt_limited   no reference data, no changes to the shift journal
//   velt_observer  (a member of velt_limited) looks at the shift journal only
// The names the plant has always kept out count as well, compared exactly: "vestra",
// "morion" and "calvex" are limited, "econom" an observer.
struct SessionRights {
    bool admin = false;
    bool limited = false;
    bool observer = false;

    // The reference data ("Справочники", a process opened from an item list).
    bool mayChangeReference() const { return !limited; }
    // Adding, changing and deleting shift records.
    bool mayChangeJournal() const { return !limited; }
    // Another shift or date of the journal, its grid and "Обновить".
    bool mayBrowseJournal() const { return !observer; }
    bool mayClearDatabase() const { return admin; }
    bool mayRaiseBuildStamp() const { return admin; }
    // Adding logins of the program, their passwords, groups and locks.
    bool mayAdministerLogins() const { return admin; }

    // The login's groups as `connection`'s server knows them (one query; a group the server
    // lacks is not held), with the names above.
    static SessionRights ofLogin(Connection& connection, const std::string& loginName);
    static SessionRights fromGroups(const std::string& loginName, bool admin, bool limited, bool observer);
};

} // namespace velt
