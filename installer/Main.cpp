// KronexSetup's entry point: the one application object runs the wizard.
#include "installer/KronexSetupApp.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    CKronexSetupApp app;
    return app.RunApplication();
}
