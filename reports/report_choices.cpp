/*
 * Supplies the SQL for the department and worker choice lists of the report windows, and month
 * names and lengths.
 */
#include "reports/report_choices.h"

#include <array>

namespace velt {

const char* departmentChoicesText() {
    // ord 0 keeps "Все" first whatever the names sort to; the department with id 0 is left out.
    return "select -1 as id, 'Все' as s_caption, 0 as ord "
           "union all "
           "select id, s_caption, 1 from cmn_department.department where id <> 0 "
           "order by ord, s_caption, id";
}

const char* workerChoicesText() {
    return "select -1 as id, 'Все' as s_caption, 0 as ord "
           "union all "
           "select id, s_caption, 1 from cmn_contractor.person "
           "where b_employee and (:id_department < 0 or id_department = :id_department) "
           "order by ord, s_caption, id";
}

namespace {
const std::array<std::string, 12> kMonths = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                             "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const std::array<std::string, 12> kMonthsInText = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                                   "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
} // namespace

// at() throws std::out_of_range for a month outside 1 to 12.
const std::string& monthName(int month) { return kMonths.at(month - 1); }
const std::string& monthNameInText(int month) { return kMonthsInText.at(month - 1); }

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Leap when divisible by 4 but not by 100, or divisible by 400: 2000 is leap, 1900 is not,
    // 2024 is.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace velt
