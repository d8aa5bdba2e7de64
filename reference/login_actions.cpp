/*
 * Checks what a person typed for a login action, then runs the matching adm_user routine with the
 * values as positional parameters. A failed check fills the Outcome's refusal with one of the two
 * messages and returns before the server is reached. Otherwise the action composes its statement
 * through call. call always returns an empty refusal, and what the statement does on the server is
 * left to Connection::run.
 */
#include "reference/login_actions.h"

#include "data/query.h"
#include "data/values.h"

namespace velt::login_actions {

namespace {

// The login window trims the password it is given, so the one set here is trimmed as well.
std::string checkedPassword(const std::string& password, const std::string& repeated, std::string& refusal) {
    // The trimmed text is what is compared and returned. For example, " abc " and "abc" match and
    // "abc" is set, while a password of only spaces is refused as empty.
    std::string typed = trimmed(password);
    if (typed.empty())
        refusal = kEmptyFields;
    else if (typed != trimmed(repeated))
        refusal = kPasswordsDiffer;
    return typed;
}

Outcome call(Connection& connection, const char* routine, const ParamValues& params) {
    std::string text = std::string("select adm_user.") + routine + "(";
    // Placeholders are numbered from 1 in parameter order, so four values give "select
    // adm_user.login_add($1, $2, $3, $4)". The routine name is pasted into the text, and only the
    // values travel as parameters.
    for (size_t i = 0; i < params.size(); ++i) text += (i ? ", $" : "$") + std::to_string(i + 1);
    connection.run(text + ")", params);
    return {};
}

} // namespace

std::vector<LoginGroup> loginGroups(Connection& connection) {
    Query q(connection, "login_groups", "select grp, caption from adm_user.login_groups() order by ord");
    q.open();
    std::vector<LoginGroup> out;
    for (q.first(); !q.eof(); q.next()) out.push_back({q.field("grp").asString(), q.field("caption").asString()});
    return out;
}

Outcome addLogin(Connection& connection, const NewLogin& login) {
    std::string name = trimmed(login.login);
    // A person id of zero or below counts as an empty field. The name is checked trimmed, but the
    // group is checked as it stands.
    if (name.empty() || login.personId <= 0 || login.group.empty()) return {kEmptyFields};
    Outcome out;
    std::string password = checkedPassword(login.password, login.repeated, out.refusal);
    if (!out.isDone()) return out;
    // The person id travels as its decimal text, and the trimmed name is what the server stores.
    return call(connection, "login_add", {name, std::to_string(login.personId), login.group, password});
}

Outcome setPassword(Connection& connection, const std::string& login, const std::string& password,
                    const std::string& repeated) {
    Outcome out;
    std::string typed = checkedPassword(password, repeated, out.refusal);
    if (!out.isDone()) return out;
    return call(connection, "login_set_password", {login, typed});
}

Outcome lockLogin(Connection& connection, const std::string& login) {
    return call(connection, "login_lock", {login});
}

Outcome unlockLogin(Connection& connection, const std::string& login) {
    return call(connection, "login_unlock", {login});
}

Outcome setGroup(Connection& connection, const std::string& login, const std::string& group) {
    if (group.empty()) return {kEmptyFields};
    return call(connection, "login_set_group", {login, group});
}

} // namespace velt::login_actions
