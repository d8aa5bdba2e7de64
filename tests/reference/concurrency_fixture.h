#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/forms.h"
#include "tests/reference/items_fixture.h"
#include "ui/application.h"
#include "ui/test_driver.h"

namespace velt::test {

// The small plant of ItemsData with the rest of the reference data one person edits while
// another works on the same rows: departments, positions and roles (one of each used by the
// employee, one not), an employee, a contractor, a spare nomenclature group and an operation
// type no step uses.
class SharedReferenceData : public ItemsData {
public:
    void SetUp() override {
        ItemsData::SetUp();
        db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
                 " (11, 'Цех сборки', '', 0, -1, ''), (12, 'Участок покраски', '', 0, -1, '');"
                 "insert into hrms_staffpos.staffpos(id, s_caption, s_description, id_department) values"
                 " (20, 'Слесарь', '', 11), (21, 'Маляр', '', 11);"
                 "insert into adm_role.roles(id, s_name, s_caption, b_active, d_begin) values"
                 " (30, 'worker', 'Рабочий', true, '2024-01-10'), (31, 'store', 'Кладовщик', true, '2024-01-10');"
                 "insert into cmn_contractor.person(id, s_caption, s_second_name, s_first_name, s_third_name,"
                 " id_staffpos, id_department, id_role) values"
                 " (40, 'Иванов Пётр Сергеевич', 'Иванов', 'Пётр', 'Сергеевич', 20, 11, 30);"
                 "insert into cmn_contractor.jur_person(id, s_caption, s_full_caption, s_ogrn, s_inn) values"
                 " (50, 'Ромашка', 'ООО Ромашка', '1027700000000', '7700000000');"
                 "insert into cmn_inventory_items.nomenclature(id, s_caption, id_department) values (7, 'Прочее', 10);"
                 "insert into mnf_operation.operation_type(id, s_caption, s_description) values (304, 'Гибка', '')");
    }

    // What the table-driven cases reach the windows through.
    Forms& app() { return *forms; }
    ui::TestDriver& person() { return driver; }
    TestDatabase& database() { return *db; }
    void answer(ui::Answer a) { driver.answer(a); }
    using ItemsData::fromMenu;
    using ItemsData::pick;
    using AppTest::whenShown;

    // From the main-menu command `menu` to the list `listForm`: makes the row showing `value`
    // in `field` current, presses `button` and runs `body` in the window `editorForm` it opens.
    void fromList(const std::string& menu, const std::string& listForm, ui::Grid& grid, const std::string& field,
                  const std::string& value, ui::Button& button, const std::string& editorForm,
                  const std::function<void()>& body) {
        fromMenu(menu, listForm, [&] {
            pick(grid, field, value);
            whenShown(editorForm, body);
            button.click();
        });
    }

    // Whether the window of that name is on screen.
    static bool isShowing(const std::string& window) {
        for (ui::Form* f : ui::Application::instance().modalStack())
            if (f->name() == window) return true;
        return false;
    }

    // The errors shown (stop icon), leaving out the questions asked on the way.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& m : driver.messages)
            if (m.icon == ui::Icon::Stop) out.push_back(m.text);
        return out;
    }
    // Index of the first statement sent that contains `part`, -1 when none.
    int sentAt(const std::string& part) const {
        for (size_t i = 0; i < statements.size(); ++i)
            if (statements[i].text.find(part) != std::string::npos) return int(i);
        return -1;
    }
};

} // namespace velt::test
