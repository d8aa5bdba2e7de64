// The client's entry point: the Qt front, or the scenario runner with --script FILE.
#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "qt/print_layout.h"
#include "qt/qt_driver.h"
#include "ui/application.h"
#include "ui/printing.h"
#include "ui/script_driver.h"

namespace {

void writePdfWithQt(const velt::ui::Printout& printout, const std::string& path) {
    velt::qt::writePdfFile(printout, QString::fromStdString(path));
}

int runScript(const std::string& file, const std::vector<std::string>& arguments) {
    // A scenario fed through a FIFO is read as it comes, the lists following other
    // workstations while the next command is awaited.
    struct stat st {};
    const bool fifo = ::stat(file.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    std::ifstream in;
    std::istringstream none;
    int fd = -1;
    if (fifo) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    else in.open(file);
    if (fifo ? fd < 0 : !in) {
        std::cerr << "cannot read the scenario " << file << "\n";
        return 2;
    }
    // A scenario needs no display until it writes a PDF; the fonts then want an offscreen one.
    std::unique_ptr<QGuiApplication> gui;
    velt::ui::setPdfWriter([&gui](const velt::ui::Printout& printout, const std::string& path) {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "velt-erp";
            static char* argv[] = {name, nullptr};
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            gui = std::make_unique<QGuiApplication>(argc, argv);
        }
        writePdfWithQt(printout, path);
    });
    velt::ui::ScriptDriver driver(fifo ? static_cast<std::istream&>(none) : in, std::cout, file);
    if (fifo) driver.setInputDescriptor(fd);
    driver.setBaseForms({"TForm23", "TForm1"});
    auto& app = velt::ui::Application::instance();
    app.setDriver(&driver);
    int rc = 0;
    try {
        rc = velt::runClient(arguments);
        driver.finish();
    } catch (const velt::ui::UiError& e) {
        std::cout.flush();
        std::cerr << "SCENARIO FAILED " << e.what() << "\n";
        rc = 2;
    }
    app.setDriver(nullptr);
    velt::ui::setPdfWriter({});
    if (fd >= 0) ::close(fd);
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    std::string script;
    bool quitWhenShown = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--script" && i + 1 < argc) script = argv[++i];
        else if (a == "--quit-when-shown") quitWhenShown = true;  // measures the start-up
        else arguments.push_back(a);
    }
    if (!script.empty()) return runScript(script, arguments);

    QApplication qapp(argc, argv);
    velt::qt::QtDriver driver;
    velt::ui::setPdfWriter(writePdfWithQt);
    auto& app = velt::ui::Application::instance();
    app.setDriver(&driver);
    // The first turn of the event loop comes once the login window is on screen.
    if (quitWhenShown) QTimer::singleShot(0, [&app] { app.terminate(); });
    int rc = velt::runClient(arguments);
    app.setDriver(nullptr);
    return rc;
}
