// The documents people hand over, as their windows' "Печать" puts them on paper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/forms.h"
#include "data/data_module.h"
#include "orders/receipt_lines.h"
#include "orders/receipt_order_print.h"
#include "sales/shipping_lines.h"
#include "sales/shipping_request_print.h"
#include "supply/purchase_lines.h"
#include "supply/purchase_request_print.h"
#include "tests/orders/stock_fixture.h"
#include "tests/sales/shipping_fixture.h"
#include "tests/supply/supply_fixture.h"
#include "tests/support/app_fixture.h"

namespace velt {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Texts = std::vector<std::string>;

class Printouts : public test::AppTest {
protected:
    // Clicks "Печать" in the shown window; the one preview it showed.
    ui::Printout printed(ui::Form& form, ui::Button& print) {
        clearStatements();
        size_t before = driver.printouts.size();
        inForm(form, [&] { print.click(); });
        EXPECT_EQ(driver.printouts.size(), before + 1) << form.name() << " showed no preview";
        // Printing reads; it never writes.
        EXPECT_EQ(writes(), Texts{});
        return driver.printouts.empty() ? ui::Printout{} : driver.printouts.back();
    }
    // The order list positioned on an order, as the receipt-line window reads it on opening.
    void currentOrder(const std::string& id) {
        Query& orders = forms->DataModule6->stock_in;
        orders.open();
        ASSERT_TRUE(orders.locate("id", std::stoll(id)));
    }
};

TEST_F(Printouts, AReceiptOrderPrintsItsLinesAsTheyAreNowWithAnExactTotal) {
    db->exec(test::kStockPlant);
    // A price the moving average left with four decimals: the line rounds to kopecks, and the
    // total is the rounded exact sum, not a sum of rounded lines.
    db->exec("insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price) values"
             " (173, 160, 104, 3, 3, 33.3333)");
    connectAsUser();
    currentOrder("160");
    TForm38& lines = *forms->Form38;
    ui::Printout first;
    inForm(lines, [&] {
        // Another storekeeper changes a line after the window has read it.
        db->exec("update stk_stocks.spec_in set cnt_gds = 12 where id = 170");
        clearStatements();
        lines.Button5.click();
        ASSERT_EQ(driver.printouts.size(), 1u);
        first = driver.printouts.back();
        EXPECT_EQ(writes(), Texts{});
    });
    EXPECT_EQ(first.title, "Приходный ордер № 160 от 02.03.2026");
    EXPECT_EQ(first.heading, (Texts{"Контрагент: ООО «Металлбаза»", "Склад: Склад сырья", "Сопроводит. док-т: 123"}));
    Texts titles;
    for (const auto& c : first.columns) titles.push_back(c.title);
    EXPECT_EQ(titles, (Texts{"№ п/п", "ТМЦ", "Ед. изм.", "Кол-во", "Цена", "Сумма"}));
    EXPECT_EQ(first.columns[5].align, ui::Align::Right);
    EXPECT_EQ(first.rows, (Rows{{"1", "Лист 2 мм", "кг", "12", "5,00", "60,00"},
                                {"2", "Труба 20х20", "м", "4", "25,00", "100,00"},
                                {"3", "Эмаль RAL 5005", "л", "3", "33,33", "100,00"}}));
    // Kilograms, metres and litres do not add up: the quantity total stays empty.
    EXPECT_EQ(first.total, (Texts{"", "Итого", "", "", "", "260,00"}));
    EXPECT_EQ(first.footer, (Texts{"Сдал ______________________            Принял ______________________"}));
    EXPECT_EQ(first.orientation, ui::Printout::Orientation::Portrait);
}

TEST_F(Printouts, AnOrderWithoutLinesPrintsAZeroTotalAndAGoneOrderNothing) {
    db->exec(test::kStockPlant);
    connectAsUser();
    auto empty = ReceiptOrderPrintout(forms->DataModule6->ADO_DB, 162);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title, "Приходный ордер № 162 от 01.03.2026");
    EXPECT_TRUE(empty->rows.empty());
    EXPECT_EQ(empty->total, (Texts{"", "Итого", "", "", "", "0,00"}));

    // The order is deleted at another workstation while its lines are open: no preview.
    currentOrder("162");
    TForm38& lines = *forms->Form38;
    inForm(lines, [&] {
        db->exec("delete from stk_stocks.stock_in where id = 162");
        lines.Button5.click();
    });
    EXPECT_TRUE(driver.printouts.empty());
}

TEST_F(Printouts, APurchaseRequestPrintsItsBuyerSupplierAndPricedLines) {
    db->exec(test::kSupplyPlant);
    connectAsUser();
    TForm62& lines = *forms->Form62;
    lines.PurchaseDocId = 300;
    ui::Printout p = printed(lines, lines.Button5);
    EXPECT_EQ(p.title, "Заявка на закупку № 300 от 01.03.2026");
    EXPECT_EQ(p.heading, (Texts{"Контрагент: ООО «Металлбаза»", "Исполнитель: Иванов Пётр Сергеевич",
                                "Дата поставки: 10.03.2026"}));
    EXPECT_EQ(p.rows, (Rows{{"1", "Лист 2 мм", "кг", "10", "5,00", "50,00"},
                            {"2", "Труба 20х20", "м", "4", "25,00", "100,00"},
                            {"3", "Эмаль RAL 5005", "л", "2", "300,00", "600,00"}}));
    EXPECT_EQ(p.total, (Texts{"", "Итого", "", "", "", "750,00"}));
    EXPECT_EQ(p.footer.front(), "Исполнитель ______________________ Иванов Пётр Сергеевич");

    // Raised by production: no contractor and no price yet; one unit, so the quantity adds up.
    lines.PurchaseDocId = 301;
    p = printed(lines, lines.Button5);
    EXPECT_EQ(p.title, "Заявка на закупку № 301 от 05.03.2026");
    EXPECT_EQ(p.heading.front(), "Контрагент: ");
    EXPECT_EQ(p.rows, (Rows{{"1", "Лист 2 мм", "кг", "8", "0,00", "0,00"}}));
    EXPECT_EQ(p.total, (Texts{"", "Итого", "", "8", "", "0,00"}));
}

TEST_F(Printouts, AShippingRequestPrintsEachRowOnceWithItsPaint) {
    db->exec(test::kShippingRequests);
    connectAsUser();
    TForm69& rows = *forms->Form69;
    rows.ShippingRequestId = 90;
    // The warehouse prints what it ships as well as sales what they asked for.
    for (int mode : {32, 50}) {
        rows.Tag = mode;
        ui::Printout p = printed(rows, rows.Button5);
        EXPECT_EQ(p.title, "Заявка на отгрузку № 90 от 02.03.2026") << mode;
        EXPECT_EQ(p.heading, (Texts{"Контрагент: ООО \"Альфа\"", "Исполнитель: Иванов Пётр Сергеевич"}));
        EXPECT_EQ(p.rows, (Rows{{"1", "Кронштейн", "", "шт", "10", "75,00", "750,00"},
                                {"2", "Рама сварная", "Эмаль RAL 5005", "шт", "4", "300,50", "1202,00"}}));
        EXPECT_EQ(p.total, (Texts{"", "Итого", "", "", "14", "", "1952,00"}));
        EXPECT_EQ(p.footer, (Texts{"Отпустил ______________________            Получил ______________________"}));
    }
    auto none = ShippingRequestPrintout(forms->DataModule6->ADO_DB, 91);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->rows.empty());
    EXPECT_EQ(none->total.back(), "0,00");
    EXPECT_FALSE(ShippingRequestPrintout(forms->DataModule6->ADO_DB, 92));
}

} // namespace
} // namespace velt
