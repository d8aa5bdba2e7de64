#include "app/login.h"

#include "app/build_stamp.h"
#include "app/forms.h"
#include "app/main_window.h"
#include "app/style_file.h"
#include "data/db_error.h"
#include "data/error_text.h"
#include "data/row_access.h"
#include "data/values.h"
#include "shopfloor/shift_journal.h"
#include "ui/application.h"

namespace velt {

TForm23::TForm23() : Form("TForm23", "Авторизация") {
    Edit2.setPassword(true);
    ComboBox1.setSorted(true);
    defaultButton = &Button1;
    cancelButton = &Button2;
    layout = ui::column({Label3, ui::fields({{&Label1, &Edit1}, {&Label2, &Edit2}, {&Label4, &ComboBox1}}),
                         ui::row({ui::stretch(), Button1, Button2})});
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { close(); };
    ComboBox1.onChange = [this] { ComboBox1Change(); };
    Timer1.onTimer = [] { ui::Application::instance().terminate(); };
    FormCreate();
}

void TForm23::FormCreate() {
    // Without a configured access code the box starts empty and no code logs anyone in.
    const auto& config = forms().installation();
    if (config.hasAccessCode()) Edit2.setText(config.accessCode);
    std::vector<std::string> styles = {"Onyx Blue"};
    for (auto& name : ui::Application::instance().styleNames())
        if (name != "Onyx Blue") styles.push_back(name);
    ComboBox1.setItems(styles);
}

void TForm23::FormActivate() {
    forms().Form1->CheckBuildVersion();
    if (ui::Application::instance().isTerminated()) return;
    setCaption("Авторизация (build: " + std::to_string(buildDate()) + "." + std::to_string(buildTime()) + ")");
    const auto& args = forms().arguments();
    if (args.size() >= 2 && !args[0].empty() && !args[1].empty())
        Label3.setCaption("Сервер: " + args[0] + ", БД: " + args[1]);
    ComboBox1.setItemIndex(ComboBox1.indexOf(ui::Application::instance().activeStyle()));
}

void TForm23::ComboBox1Change() {
    std::string name = ComboBox1.text();
    ui::Application::instance().applyStyle(name);
    saveStyle(name);
}

bool TForm23::ConnectAsUser(const std::string& login, const std::string& password) {
    ConnectionTarget target = forms().target();
    forms().Form1->setCaption(target.mainWindowCaption());
    // libpq would log in as the operating-system user in place of an empty name.
    if (login.empty()) {
        Refused(target.failureMessage() + "\nНе указан логин");
        return false;
    }
    try {
        dm().ConnectAsUser(target, login, password);
    } catch (const DbError& e) {
        Refused(target.failureMessage() + "\n" + describeError(e));
        return false;
    }
    ui::Application::instance().setUserName(login);
    return true;
}

void TForm23::Refused(const std::string& message) {
    Edit2.setText("");
    ui::Refuse(message);
    (trimmed(Edit1.text()).empty() ? Edit1 : Edit2).setFocus();
}

namespace {

// The highest migration recorded in the database; a database made before migrations were
// recorded has no record and counts as older than any client.
int databaseSchemaVersion(Connection& connection) {
    if (!rowFlag(queryValue(connection, "select to_regclass('public.schema_migration') is not null", {},
                            "запись версии схемы")))
        return 0;
    return int(rowInteger(queryValue(connection, "select coalesce(max(version), 0) from public.schema_migration", {},
                                     "версия схемы")));
}

} // namespace

bool TForm23::CheckSchemaVersion() {
    Connection& connection = dm().ADO_DB;
    int version = databaseSchemaVersion(connection);
    if (version == schemaVersion()) return true;
    // Nobody works on a schema the client does not know: the administrator upgrades an older
    // database, a newer one needs the newer client.
    connection.disconnect();
    Refused(version < schemaVersion() ? "База данных устарела: её должен обновить администратор (velt-db upgrade)."
                                      : "Программа устарела: установите новую версию VELT.ERP.");
    return false;
}

void TForm23::SetPermissions(const std::string& login) {
    Forms& f = forms();
    TForm45& journal = *f.Form45;
    TForm1& main = *f.Form1;
    f.rights = SessionRights::ofLogin(dm().ADO_DB, login);
    const SessionRights& rights = f.rights;
    for (ui::Button* b : {&journal.Button1, &journal.Button2, &journal.Button3}) b->setEnabled(rights.mayChangeJournal());
    for (ui::Control* c : std::initializer_list<ui::Control*>{&journal.Button8, &journal.RadioButton1,
                                                             &journal.RadioButton2, &journal.RadioButton3,
                                                             &journal.RadioButton4, &journal.CBox1, &journal.DBGrid2,
                                                             &journal.DateT})
        c->setEnabled(rights.mayBrowseJournal());
    main.N2.setEnabled(rights.mayChangeReference());
    main.N28.setVisible(rights.mayClearDatabase());
    main.N33.setVisible(rights.mayAdministerLogins());
    main.hideEmptyMenus();
}

void TForm23::Button1Click() {
    Forms& f = forms();
    TForm45& journal = *f.Form45;
    auto& app = ui::Application::instance();
    // libpq would cut a password at a NUL and log in with what stands before it.
    if (!isValidUtf8(Edit1.text()) || !isValidUtf8(Edit2.text()))
        throw ConversionError("Логин или пароль содержит недопустимые символы");
    journal.CurrentShift = 1;
    journal.LoginName = trimmed(Edit1.text());
    journal.LoginPassword = trimmed(Edit2.text());
    const auto& config = f.installation();
    if (config.hasAccessCode() && trimmed(Edit2.text()) == config.accessCode) {
        journal.LoginName = config.accessUser;
        journal.LoginPassword = config.accessPassword;
    }

    // The server judges the password first; everything after runs under the person's login.
    if (!ConnectAsUser(journal.LoginName, journal.LoginPassword)) return;
    SetPermissions(journal.LoginName);
    f.Form1->CheckBuildVersion();
    if (app.isTerminated()) return;
    if (!CheckSchemaVersion()) return;

    TDataModule6& d = dm();
    d.user.close();
    d.user.setParam("s_name", journal.LoginName);
    d.user.open();
    journal.UserId = d.user.field("id").asInt();
    journal.PersonId = d.user.field("id_person").asInt();
    // PostgreSQL keeps no date of a login's last sign-in: the login records its own.
    d.cmd_all.setText("select adm_user.note_login()");
    d.cmd_all.execute();
    for (int shift = 1; shift <= 4; ++shift) d.smena(shift).setParam("OK", std::string("ta"));

    setHidden(true);
    f.Form1->showModal();
    close();
}

} // namespace velt
