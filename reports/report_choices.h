#pragma once
#include <string>

#include "data/values.h"

namespace velt {

// What the report windows offer to narrow a report: "Все" (key -1) first, then the
// departments, or the employees of one department (or of all), by name.
const char* departmentChoicesText();
const char* workerChoicesText();  // parameter :id_department, -1 for every department
inline constexpr long long kAllChoice = -1;

// "Январь" … "Декабрь" for 1 … 12.
const std::string& monthName(int month);
// "январь" … "декабрь", as a title names the month.
const std::string& monthNameInText(int month);
int daysInMonth(int year, int month);
inline bool isWeekend(const DateTime& date) { return date.dayOfWeek() >= 6; }

} // namespace velt
