// Writes pictures of the main windows, filled from the demo plant, into the folder given:
// a look at what a person sees, taken on a real display (Xvfb) by the test run. It also
// builds the view of every window once.
#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/forms.h"
#include "app/login.h"
#include "app/main_window.h"
#include "qt/form_view.h"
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
#include "tests/support/test_db.h"
#include "ui/application.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: velt-screens FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    std::filesystem::create_directories(folder);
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
        auto shot = [&](velt::ui::Form& form, const char* file, const std::function<void()>& prepare) {
            try {
                if (prepare) prepare();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", file, e.what());
            }
            bool ok = velt::qt::grabForm(form, QString::fromStdString(folder + "/" + file));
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
        // Every window's view builds, not only those pictured.
        for (velt::ui::Form* form : app.forms()) {
            try {
                driver.view(*form);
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
