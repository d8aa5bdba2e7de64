#include "app/program.h"

#include <exception>

#include "app/forms.h"
#include "app/login.h"
#include "app/style_file.h"
#include "ui/application.h"

namespace velt {

int runClient(const std::vector<std::string>& arguments, InstallationConfig installation) {
    auto& app = ui::Application::instance();
    try {
        applyStartStyle();
        Forms forms(arguments, std::move(installation));
        const InstallationConfig& config = forms.installation();
        if (!config.notice.empty()) {
            if (config.refused) app.message(config.notice, "Ошибка", ui::Icon::Stop);
            else app.message(config.notice, "Предупреждение", ui::Icon::Warning);
        }
        forms.Form23->showModal();
    } catch (const ui::UiError&) {
        throw;  // a scenario step no person could take: the runner reports it
    } catch (const std::exception& e) {
        if (app.hasDriver()) app.driver().message(e.what(), "Ошибка", ui::Icon::Stop, ui::Buttons::Ok);
    }
    return 0;
}

} // namespace velt
