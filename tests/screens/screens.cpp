// Writes pictures of the main windows, filled from the demo plant, into the folder given:
// a look at what a person sees, taken on a real display (Xvfb) by the test run. It also
// builds the view of every window once.
#include <QAbstractScrollArea>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTableView>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <set>
#include <functional>
#include <string>

#include "app/forms.h"
#include "app/login.h"
#include "app/main_window.h"
#include "qt/form_view.h"
#include "qt/grid_view.h"
#include "qt/qt_driver.h"
#include "orders/item_card.h"
#include "orders/material_issue.h"
#include "orders/current_production.h"
#include "orders/production_requests.h"
#include "orders/raw_stock.h"
#include "orders/receipt_lines.h"
#include "orders/reserve.h"
#include "sales/sales_request_lines.h"
#include "shopfloor/shift_journal.h"
#include "shopfloor/shift_record.h"
#include "sales/shipping_lines.h"
#include "sales/shipping_requests.h"
#include "shopfloor/finished_receipt_lines.h"
#include "shopfloor/finished_receipts.h"
#include "shopfloor/finished_stock.h"
#include "supply/demand.h"
#include "supply/purchase_lines.h"
#include "supply/purchase_requests.h"
#include "qt/screenshot.h"
#include "reference/department_list.h"
#include "reference/item_editor.h"
#include "reference/item_list.h"
#include "reference/person_editor.h"
#include "reference/person_list.h"
#include "reference/process_editor.h"
#include "reference/process_list.h"
#include "reference/operation_type_list.h"
#include "reports/shift_summary.h"
#include "reports/time_sheet_hours.h"
#include "orders/receipt_order_editor.h"
#include "sales/sales_request_editor.h"
#include "tests/support/test_db.h"
#include "ui/application.h"

namespace {

// Latin words a person may read on a window: names and marks, not English.
const std::set<QString> kLatinAllowed = {"OK", "RAL", "PDF", "Excel", "Ctrl", "VELT", "ERP"};

// The Latin words of the texts a window shows of its own (not the rows of its lists).
std::string englishWords(velt::qt::FormView& view) {
    QStringList texts{view.windowTitle()};
    for (QWidget* w : view.findChildren<QWidget*>()) {
        if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
        if (auto* t = qobject_cast<QTableView*>(w))
            for (int c = 0; c < t->model()->columnCount(); ++c)
                texts << t->model()->headerData(c, Qt::Horizontal).toString();
        for (QAction* a : w->actions()) texts << a->text();
    }
    if (QMenuBar* bar = view.menuBarWidget())
        for (QMenu* m : bar->findChildren<QMenu*>())
            for (QAction* a : m->actions()) texts << a->text();
    std::string out;
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    for (const QString& text : texts)
        for (auto it = latin.globalMatch(text); it.hasNext();) {
            QString word = it.next().captured();
            if (!kLatinAllowed.count(word)) out += " \"" + word.toStdString() + "\" in \"" + text.toStdString() + "\"";
        }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: velt-screens FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    std::filesystem::create_directories(folder);
    // Sizes and widths the run keeps go to a folder of its own, not the home of whoever runs it.
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    QApplication qapp(argc, argv);
    velt::qt::QtDriver driver;
    auto& app = velt::ui::Application::instance();
    app.setDriver(&driver);
    int failures = 0;
    {
        auto& cluster = velt::test::TestCluster::instance();
        velt::Forms forms(std::vector<std::string>{});
        forms.DataModule6->ADO_DB.connect({{"host", cluster.socketDir()},
                                           {"port", cluster.port()},
                                           {"dbname", "velt_demo"},
                                           {"user", "master"},
                                           {"password", "master-demo"}});
        forms.DataModule6->DbDecimalSeparator.assign(1, '.');
        auto& d = *forms.DataModule6;
        std::vector<velt::ui::Form*> pictured;
        auto shot = [&](velt::ui::Form& form, const char* file, const std::function<void()>& prepare) {
            try {
                if (prepare) prepare();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", file, e.what());
            }
            bool ok = velt::qt::grabForm(form, QString::fromStdString(folder + "/" + file));
            if (std::find(pictured.begin(), pictured.end(), &form) == pictured.end()) pictured.push_back(&form);
            if (!ok) ++failures;
            std::printf("%s %s\n", ok ? "wrote" : "FAILED", file);
        };
        forms.Form23->Edit1.setText("master");
        shot(*forms.Form23, "login.png", [&] { forms.Form23->Label3.setCaption(""); });
        shot(*forms.Form1, "main.png", {});
        shot(*forms.Form30, "departments.png", [&] { d.department.open(); });
        shot(*forms.Form5, "persons.png", [&] {
            d.workers.open();
            forms.Form5->FormActivate();
        });
        shot(*forms.Form2, "person_editor.png", {});
        shot(*forms.Form3, "items.png", [&] { forms.Form3->FormActivate(); });
        shot(*forms.Form7, "item_editor.png", {});
        shot(*forms.Form4, "processes.png", [&] { d.proc_tech.open(); });
        shot(*forms.Form33, "process_editor.png", [&] {
            d.proc_tech.open();
            d.operation.setParam("id_proc_tech", (long long)d.proc_tech.field("id").asInteger());
            d.operation.open();
        });
        shot(*forms.Form36, "raw_stock.png", [&] {
            d.stock.open();
            d.stock.setSort("ii_caption ASC");
        });
        shot(*forms.Form50, "finished_stock.png", [&] { forms.Form50->stock.open(); });
        // The newest finished-goods receipt as the storekeeper opens it from the order list.
        shot(*forms.Form53, "finished_receipt.png", [&] {
            forms.Form51->stock_in.open();
            forms.Form53->Tag = 1;
            forms.Form53->FormActivate();
        });
        shot(*forms.Form38, "receipt_lines.png", [&] {
            d.stock_in.open();
            forms.Form38->FormActivate();
        });
        shot(*forms.Form55, "production_requests.png", [&] {
            forms.Form55->app_spec.open();
            forms.Form55->FormActivate();
        });
        shot(*forms.Form46, "current_production.png", [&] { forms.Form46->app_spec.open(); });
        shot(*forms.Form48, "reserve.png", [&] {
            // The lines of the first product of the current-production list, as its double click opens them.
            long long product = forms.Form46->app_spec.field("id_ii").asInteger();
            d.app_spec.setParam("ii_id1", product);
            d.app_spec.setParam("ii_id2", product);
            d.app_spec.open();
            d.app_spec.setFiltered(true);
        });
        shot(*forms.Form42, "sales_request_lines.png", [&] {
            d.app_doc.open();
            d.app_doc.first();
            velt::TForm42& lines = *forms.Form42;
            lines.RequestId = d.app_doc.field("id").asInteger();
            lines.app_spec.setParam("id_app_doc", lines.RequestId);
            lines.app_spec.open();
        });
        shot(*forms.Form47, "material_issue.png", [&] {
            d.spec_out.open();
            forms.Form47->Button1.setVisible(true);
        });
        shot(*forms.Form45, "shift_journal.png", [&] {
            for (int shift = 1; shift <= 4; ++shift) d.smena(shift).setParam("OK", std::string("ta"));
            forms.Form45->FormActivate();
        });
        shot(*forms.Form11, "shift_record.png", [&] {
            forms.Form11->Tag = 1;
            forms.Form11->setCaption("Заведение новой позиции (11)");
            forms.Form11->PrepareLookups();
        });
        // The rows of the newest shipping request as sales and as the warehouse see them.
        for (int mode : {32, 50}) {
            std::string file = "shipping_rows_" + std::to_string(mode) + ".png";
            shot(*forms.Form69, file.c_str(), [&] {
                velt::TForm67& list = *forms.Form67;
                velt::TForm69& rows = *forms.Form69;
                list.stock_out.close();
                list.stock_out.open();
                rows.Tag = mode;
                rows.ShippingRequestId = list.stock_out.isEmpty() ? 0 : list.stock_out.field("id").asInteger();
                rows.app_spec.close();
                rows.app_spec.setParam("id_stock_out", rows.ShippingRequestId);
                rows.app_spec.open();
                rows.FormActivate();
            });
        }
        shot(*forms.Form62, "purchase_lines.png", [&] {
            // The demo plant has no purchase request yet: one is written for the picture and
            // rolled back once its rows are loaded.
            velt::Transaction tx(d.ADO_DB);
            d.ADO_DB.run(
                "insert into stk_purchase.purchase_doc(id, id_jur_person, id_person, d_in)"
                " select 9001, jp.id, p.id, current_date + 5 from cmn_contractor.jur_person jp, cmn_contractor.person p"
                " where jp.s_caption = 'ООО «МеталлСнаб»' order by p.id limit 1;"
                "insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, id_item, cnt, cnt_need, gds_price, state)"
                " select 9001, ii.id, ii.id, v.cnt, v.cnt, v.price, v.state"
                " from (values ('Уголок 40х40х4', 120, 195.0, 1), ('Лист г/к 2 мм Ст3', 80, 78.5, 0),"
                " ('RAL 3020 Транспортный красный', 25, 640.0, 2)) v(marka, cnt, price, state)"
                " join cmn_inventory_items.inventory_items ii on ii.marka = v.marka");
            velt::TForm60& list = *forms.Form60;
            list.purchase_doc.open();
            list.purchase_doc.locate("id", 9001LL);
            velt::TForm62& lines = *forms.Form62;
            lines.PurchaseDocId = 9001;
            lines.purchase_spec.setParam("id_purchase_doc", 9001LL);
            lines.purchase_spec.open();
        });
        shot(*forms.Form59, "demand.png", [&] { forms.Form59->gds_needed.open(); });
        // The reports of the demo plant's month: its shift records are of the last days.
        shot(*forms.Form72, "time_sheet_hours.png", [&] { forms.Form72->FormActivate(); });
        // The card of the first raw material the warehouse lists, for this month.
        shot(*forms.Form74, "item_card.png", [&] {
            d.stock.open();
            d.stock.setSort("ii_caption ASC");
            d.stock.first();
            forms.Form74->ItemId = d.stock.field("id_ii").asInteger();
            forms.Form74->PaintId = velt::TForm74::kAnyPaint;
            forms.Form74->FormActivate();
        });
        shot(*forms.Form73, "shift_summary.png", [&] { forms.Form73->FormActivate(); });
        // A new request as its editor opens: on the customer's chooser, the chosen boxes grey.
        shot(*forms.Form43, "sales_request_editor.png", [&] {
            forms.Form43->Tag = 1;
            forms.Form43->setFocused(forms.Form43->firstBox());
        });
        shot(*forms.Form39, "receipt_order_editor.png", [&] {
            forms.Form39->Tag = 1;
            forms.Form39->setFocused(forms.Form39->firstBox());
        });
        // The time sheet scrolled to its last days: the names and the totals stay in view.
        shot(*forms.Form72, "time_sheet_hours_scrolled.png", [&] {
            forms.Form72->FormActivate();
            velt::qt::FormView& view = driver.view(*forms.Form72);
            view.showForCapture();
            view.resize(900, view.height());
            QCoreApplication::processEvents();
            if (auto* grid = dynamic_cast<QAbstractScrollArea*>(view.widgetFor(forms.Form72->DBGridEh1)))
                grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        });
        // Each pictured list: its columns all in view when the screen has the room, wider when
        // made wider, and as large when it opens again.
        for (velt::ui::Form* form : pictured) {
            if (form == forms.Form72.get()) continue;  // left narrowed and scrolled for its picture
            velt::qt::FormView& view = driver.view(*form);
            view.hide();
            view.showForCapture();
            QCoreApplication::processEvents();
            const QRect area = view.screen()->availableGeometry();
            std::string problems;
            std::vector<std::pair<velt::qt::GridView*, int>> grids;
            for (auto& c : form->controls()) {
                auto* g = dynamic_cast<velt::qt::GridView*>(view.widgetFor(*c));
                if (!g || !g->isVisible()) continue;
                int columns = 0;
                for (int i = 0; i < g->model()->columnCount(); ++i) columns += g->columnWidth(i);
                if (g->horizontalScrollBar()->maximum() > 0 && columns + 60 < area.width() * 9 / 10)
                    problems += " " + c->name() + " cuts a column";
                grids.emplace_back(g, g->width());
            }
            if (grids.empty() || view.width() + 100 > area.width()) continue;
            const QSize wider = view.size() + QSize(100, 0);
            view.resize(wider);
            QCoreApplication::processEvents();
            for (auto& [g, before] : grids)
                if (g->width() <= before) problems += " a grid stays as narrow when the window widens";
            view.hide();
            view.showForCapture();
            QCoreApplication::processEvents();
            if (view.size() != wider) problems += " opens again at another size";
            view.hide();
            if (!problems.empty()) ++failures;
            std::printf("%s %s%s\n", problems.empty() ? "fits" : "FAILED", form->name().c_str(), problems.c_str());
        }
        // Every window's view builds, not only those pictured, and speaks Russian: no Latin word
        // in its caption, labels, buttons, group titles, column titles or menus but the names
        // the plant uses.
        for (velt::ui::Form* form : app.forms()) {
            try {
                const std::string english = englishWords(driver.view(*form));
                if (!english.empty()) {
                    std::fprintf(stderr, "%s shows English:%s\n", form->name().c_str(), english.c_str());
                    ++failures;
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "the view of %s does not build: %s\n", form->name().c_str(), e.what());
                ++failures;
            }
        }
        std::printf("built the views of %zu windows\n", app.forms().size());
        driver.releaseViews();
    }
    app.setDriver(nullptr);
    return failures ? 1 : 0;
}
