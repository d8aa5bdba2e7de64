/*
 * Builds the main window's menu tree, binds each command to a window kept by the Forms registry,
 * and keeps the client's build stamp in step with the database's version row. The constructor adds
 * the top menus and their items in display order, hides the commands that only the login may
 * reveal, and hides any menu left with nothing to show. updateMenu must run once every window and
 * the data module exist, because each binding keeps a reference to its target window and to the
 * data module or registry. CheckBuildVersion is called by the login window and by Timer1; it does
 * nothing until a connection is open.
 */
#include "app/main_window.h"

#include "app/build_stamp.h"
#include "app/forms.h"
#include "app/login.h"
#include "orders/current_production.h"
#include "orders/production_requests.h"
#include "orders/raw_stock.h"
#include "reference/contractor_list.h"
#include "reference/department_list.h"
#include "reference/item_list.h"
#include "reference/login_list.h"
#include "reference/nomenclature_list.h"
#include "reference/operation_type_list.h"
#include "reference/person_list.h"
#include "reference/process_list.h"
#include "reference/role_admin.h"
#include "reference/role_list.h"
#include "reference/staffpos_list.h"
#include "reports/shift_summary.h"
#include "reports/time_sheet_hours.h"
#include "sales/sales_requests.h"
#include "sales/shipping_requests.h"
#include "shopfloor/finished_stock.h"
#include "shopfloor/shift_journal.h"
#include "supply/demand.h"
#include "supply/purchase_requests.h"
#include "ui/application.h"

namespace velt {

namespace {
// Adds a child item under parent and returns the reference that a member initializer binds to.
ui::MenuItem& item(ui::MenuItem& parent, const char* name, const char* caption) { return parent.add(name, caption); }
}

// Members are initialized in their declaration order in the header, not in the order written here,
// so a menu must be declared before its items; otherwise item() would add to a reference not yet
// bound.
TForm1::TForm1()
    : Form("TForm1", "VELT.ERP"),
      N2(mainMenu().add("N2", "Справочники")),
      N19(item(N2, "N19", "Подразделения")),
      N1(item(N2, "N1", "Персонал")),
      N8(item(N2, "N8", "Должности")),
      N21(item(N2, "N21", "Роли")),
      N24(item(N2, "N24", "Контрагенты")),
      N22(item(N2, "N22", "-")),
      N9(item(N2, "N9", "Вид номенклатуры")),
      N3(item(N2, "N3", "ТМЦ")),
      N6(item(N2, "N6", "Операции")),
      N4(item(N2, "N4", "Техпроцессы")),
      N23(item(N2, "N23", "-")),
      N20(item(N2, "N20", "Администрарование")),
      N33(item(N2, "N33", "Пользователи программы")),
      N29(mainMenu().add("N29", "Снабжение")),
      N30(item(N29, "N30", "Потребность")),
      N31(item(N29, "N31", "Закупка")),
      N13(mainMenu().add("N13", "Склады")),
      N15(item(N13, "N15", "Склад сырья и заготовок")),
      N14(item(N13, "N14", "Склад ГП и заготовок")),
      N18(mainMenu().add("N18", "Производство")),
      N25(item(N18, "N25", "Номенклатура")),
      N26(item(N18, "N26", "Заявки")),
      N27(item(N18, "N27", "Табель")),
      N16(mainMenu().add("N16", "Маркетинг")),
      N17(item(N16, "N17", "Заявки в производство")),
      N32(item(N16, "N32", "Заявки на отгрузку")),
      N11(mainMenu().add("N11", "Табель по времени")),
      N7(mainMenu().add("N7", "Отчеты")),
      N10(item(N7, "N10", "Сводные отчеты")),
      N12(mainMenu().add("N12", "База")),
      N28(item(N12, "N28", "Очистить базу")),
      N5(mainMenu().add("N5", "Выход")),
      BuildDate(buildDate()),
      BuildTime(buildTime()) {
    layout = ui::column({Image1});
    cancelButton = &Button1;
    Button1.onClick = [this] { close(); };
    // Before the login the check returns at once, so the timer only starts to matter once a
    // connection is open.
    Timer1.onTimer = [this] { CheckBuildVersion(); };
    N28.onClick = [this] { N28Click(); };
    N5.onClick = [this] { close(); };
    // Only the administration clears the database: the login shows the command to it.
    N28.setVisible(false);
    // Only the administration keeps the logins: the login shows the command to it.
    N33.setVisible(false);
    // With N28 hidden, "База" has no shown item and is hidden too; SetPermissions shows N28 again
    // for the administration and calls this again, which brings the menu back.
    hideEmptyMenus();
}

void TForm1::hideEmptyMenus() {
    for (auto& menu : mainMenu().items()) {
        // A top menu with no items, such as "Выход" or "Табель по времени", is a command itself
        // and keeps its visibility.
        if (menu->items().empty()) continue;
        bool any = false;
        // Separators do not count, so a menu whose only visible items are separators is hidden as
        // well.
        for (auto& item : menu->items()) any = any || (!item->isSeparator() && item->isVisible());
        menu->setVisible(any);
    }
}

void TForm1::bind(ui::MenuItem& menuItem, ui::Form& target, std::function<void()> before, std::function<void()> after,
                  bool showButtons, bool tagZero) {
    // The target window is captured by reference and must outlive the menu item; before and after
    // are copied into the handler. Tag is cleared before the preparation step, so a preparation
    // may still set its own Tag.
    menuItem.onClick = [&target, before, after, showButtons, tagZero] {
        if (tagZero) target.Tag = 0;
        if (before) before();
        if (showButtons)
            for (const char* name : {"Button1", "Button3"})
                if (auto* b = target.findControl(name)) b->setVisible(true);
        // The window is shown modally, so after runs only once it has been closed.
        target.showModal();
        if (after) after();
    };
}

void TForm1::updateMenu() {
    Forms& f = forms();
    TDataModule6& d = dm();
    bind(N19, *f.Form30, [&d] { d.department.open(); }, [&d] { d.department.close(); });
    bind(N1, *f.Form5, [&d] { d.workers.open(); }, [&d] { d.workers.close(); }, true, true);
    bind(N8, *f.Form26, [&d] { d.staffpos.open(); }, [&d] { d.staffpos.close(); });
    bind(N21, *f.Form32, [&d] { d.role.open(); }, [&d] { d.role.close(); });
    bind(N24, *f.Form34, [&d] { d.jur_person.open(); }, [&d] { d.jur_person.close(); }, true, true);
    bind(N9, *f.Form28, [&d] { d.nomenclature.open(); }, [&d] { d.nomenclature.close(); });
    // There is no preparation step here; only inventory_items is closed afterwards.
    bind(N3, *f.Form3, {}, [&d] { d.inventory_items.close(); }, true, true);
    bind(N6, *f.Form8, [&d] { d.operation_type.open(); }, [&d] { d.operation_type.close(); }, true, true);
    bind(N4, *f.Form4, [&d] { d.proc_tech.open(); }, [&d] { d.proc_tech.close(); }, true, true);
    bind(N20, *f.Form35, [&d] { d.role.open(); }, [&d] { d.role.close(); }, true, true);
    // The window opens its list itself when shown and closes it when it closes.
    bind(N33, *f.Form75, {}, {});
    bind(N30, *f.Form59, [&f] { f.Form59->gds_needed.open(); }, [&f] { f.Form59->gds_needed.close(); });
    bind(N31, *f.Form60,
         [&f] {
             // Closing before opening re-runs the query each time, so the list is fresh even if it
             // was left open.
             f.Form60->purchase_doc.close();
             f.Form60->purchase_doc.open();
         },
         [&f] { f.Form60->purchase_doc.close(); });
    bind(N15, *f.Form36,
         [&d] {
             d.stock.open();
             // The sort is applied after the rows are opened.
             d.stock.setSort("ii_caption ASC");
         },
         [&d] { d.stock.close(); }, true, true);
    bind(N14, *f.Form50, [&f] { f.Form50->stock.open(); }, [&f] { f.Form50->stock.close(); });
    bind(N25, *f.Form46, [&f] { f.Form46->app_spec.open(); }, [&f] { f.Form46->app_spec.close(); });
    bind(N26, *f.Form55, [&f] { f.Form55->app_spec.open(); }, [&f] { f.Form55->app_spec.close(); });
    bind(N27, *f.Form45, {}, {});
    // The reports open their own queries when shown and close them when they close.
    bind(N11, *f.Form72, {}, {});
    bind(N10, *f.Form73, {}, {});
    bind(N17, *f.Form41,
         [&d] {
             d.app_doc.open();
             d.app_doc.setSort("d_date DESC, s_person_caption ASC");
         },
         [&d] {
             d.app_doc.close();
             // Closing the window also closes stock, not only the request list.
             d.stock.close();
         },
         true, true);
    bind(N32, *f.Form67,
         [&f] {
             // Tag is set to 32 before each showing, because this command does not clear it.
             f.Form67->Tag = 32;
             f.Form67->stock_out.open();
         },
         [&f] { f.Form67->stock_out.close(); });
}

// Dates and times compare as a pair: the date decides and the time only breaks a tie. With a build
// of 20250301/3600, a row of 20250301/1800 counts as older and a row of 20250302/0 as newer. Equal
// stamps do nothing.
void TForm1::CheckBuildVersion() {
    TDataModule6& d = dm();
    // Before the login there is no connection, and no login to check the build for.
    if (!d.ADO_DB.isOpen()) return;
    d.ver.open();
    d.ver.first();
    // The separator is pasted into composed statements: nothing but "." or "," is taken.
    d.DbDecimalSeparator = d.ver.field("delim").asString() == "," ? "," : ".";
    int vd = d.ver.field("d").asInt(), vt = d.ver.field("t").asInt();
    // The stamp is only raised when the database is older and the session's rights allow it;
    // anyone else leaves the row as it is.
    if ((vd < BuildDate || (vd == BuildDate && vt < BuildTime)) && forms().rights.mayRaiseBuildStamp()) {
        // Nobody may write the version row itself: the server moves the stamp forward only,
        // never past its own clock, and for the administration only. Anybody else's newer
        // build works on until an administrator starts it.
        d.cmd_all.setText("select public.raise_build_stamp(" + std::to_string(BuildDate) + ", " +
                          std::to_string(BuildTime) + ")");
        d.cmd_all.execute();
    }
    // A database stamped later than this build means a newer client exists, so this one warns and
    // ends the program.
    if (vd > BuildDate || (vd == BuildDate && vt > BuildTime)) {
        // The shutdown timer runs before the message, so the program ends even if nobody answers.
        forms().Form23->Timer1.setTimerEnabled(true);
        ui::MessageBox("Версия программы не соответсвует БД! Запустите программу через 5 мин.", "Ошибка",
                       ui::Icon::Stop);
        ui::Application::instance().terminate();
    }
    d.ver.close();
}

void TForm1::N28Click() {
    // The question is a Yes/No box, and any answer but Yes leaves the database untouched.
    if (ui::MessageBox("Очистить базу?", "Ошибка", ui::Icon::Stop, ui::Buttons::YesNo) != ui::Answer::Yes) return;
    TDataModule6& d = dm();
    // The statements are collected into Control's text and sent together by open(); sqlClear drops
    // any earlier text first.
    d.Control.sqlClear();
    d.Control.sqlAdd("SELECT truncate_tables('mnf_app');");
    d.Control.sqlAdd("truncate table mnf_proc_tech.tp_operation;truncate table accounts_dep.smena;truncate table "
                     "accounts_dep.h_tabel;truncate table accounts_dep.person_temp;SELECT "
                     "truncate_tables('stk_stocks');SELECT truncate_tables('stk_purchase');update "
                     "cmn_inventory_items.inventory_items set cost_price =0;");
    d.Control.open();
}

} // namespace velt
