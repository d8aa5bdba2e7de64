#include "app/forms.h"

#include <iterator>
#include <stdexcept>

#include "ui/application.h"

#include "window_headers.h"  // generated from app/window_list.h

namespace velt {

namespace {
Forms* current = nullptr;
}

Forms::Forms(std::vector<std::string> arguments, InstallationConfig installation)
    : arguments_(std::move(arguments)), installation_(std::move(installation)) {
    if (current) throw std::logic_error("the windows exist already");
    current = this;
    // The main window creates the data module and the login window, then every other window follows.
    DataModule6 = std::make_unique<TDataModule6>();
    DataModule6->reportService = installation_.reportService;
    ui::Application::instance().setConnection(&DataModule6->ADO_DB);
#define VELT_WINDOW(Class, member, source) member = std::make_unique<Class>();
#include "app/window_list.h"
#undef VELT_WINDOW
    Form1->updateMenu();
}

Forms::~Forms() {
    // In the reverse order of their creation: a window may use the ones made before it.
    using Reset = void (*)(Forms&);
    static constexpr Reset resets[] = {
#define VELT_WINDOW(Class, member, source) [](Forms& f) { f.member.reset(); },
#include "app/window_list.h"
#undef VELT_WINDOW
    };
    for (auto at = std::rbegin(resets); at != std::rend(resets); ++at) (*at)(*this);
    ui::Application::instance().setConnection(nullptr);
    DataModule6.reset();
    current = nullptr;
}

Forms& forms() {
    if (!current) throw std::logic_error("the windows do not exist");
    return *current;
}

TDataModule6& dm() { return *forms().DataModule6; }

} // namespace velt
