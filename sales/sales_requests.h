#pragma once
#include "data/query.h"
#include "ui/form.h"

namespace velt {

// The register of requests to production raised by sales (the shared `app_doc`): a
// request is written in the request editor, its lines are kept in the lines window.
class TForm41 : public ui::Form {
public:
    TForm41();

    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Добавить");
    ui::Button& Button2 = add<ui::Button>("Button2", "Изменить");
    ui::Button& Button3 = add<ui::Button>("Button3", "Удалить");
    ui::Button& Button4 = add<ui::Button>("Button4", "Выход");

    // The lines of a request that production has already taken out of state 0.
    Query cnt_order_in;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The double click and the ellipsis button: the current request's lines.
    void DBGridEh1DblClick();

private:
    long long acceptedLines(long long requestId);
};

} // namespace velt
