#include "Application.h"
#include "libraries/LibraryError.h"
#include "modMain.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    try {
        modMain::Main();
    } catch (const LibraryError& error) {
        Application::reportUnhandledError(error.details());
    }
    return app.exec();
}
