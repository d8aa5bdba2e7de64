#pragma once
#include <string>
#include <vector>

#include "data/connection.h"

namespace velt {

// The program's logins, kept by the server's routines (adm_user.login_*): the administration's
// window "Пользователи программы" and `tools/velt-db user` run the same ones. Each action
// checks what the person typed, then calls its routine with the values as parameters; the
// server checks again (names, groups, the last administrator) and refuses in Russian, which
// reaches the person as the error of the action.
namespace login_actions {

inline constexpr const char* kEmptyFields = "Все поля должны быть заполнены!";
inline constexpr const char* kPasswordsDiffer = "Пароли не совпадают!";

// A group a login may be put in: the server's role and the name the person reads.
struct LoginGroup {
    std::string role;
    std::string caption;
};
// In the order they are offered (adm_user.login_groups()).
std::vector<LoginGroup> loginGroups(Connection& connection);

struct NewLogin {
    std::string login;
    long long personId = 0;
    std::string group;  // the role, velt_user … velt_admin
    std::string password;
    std::string repeated;
};

// What the person is told when the action did nothing; empty when it was done.
struct Outcome {
    std::string refusal;
    bool isDone() const { return refusal.empty(); }
};

Outcome addLogin(Connection& connection, const NewLogin& login);
Outcome setPassword(Connection& connection, const std::string& login, const std::string& password,
                    const std::string& repeated);
// No more sign-ins, and the sessions the login has open end.
Outcome lockLogin(Connection& connection, const std::string& login);
Outcome unlockLogin(Connection& connection, const std::string& login);
Outcome setGroup(Connection& connection, const std::string& login, const std::string& group);

} // namespace login_actions
} // namespace velt
