#pragma once

namespace velt {
class Connection;
}

namespace velt::ui {

class Form;

// Gives each box of the form that names its column (Edit::setColumn) that column's limits:
// a text box takes no more characters than the column holds, a number box no larger number.
void applyColumnLimits(Form& form, Connection& connection);

// Checks the boxes of a form against their limits (a text set from code can still be too long):
// for the first that does not fit it says so, naming the box by its label, puts the focus
// there and returns false.
bool boxesFit(Form& form);

} // namespace velt::ui
