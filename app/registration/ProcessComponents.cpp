/*
 * Runs the layers' registrations in one fixed sequence without checking the role, so headless
 * processes go through the presentation and interface steps too.
 */
#include "app/registration/ProcessComponents.hpp"

#include "presentation/RegisterPresentationComponents.hpp"
#include "samples/RegisterSamplesComponents.hpp"
#include "screens/RegisterScreensComponents.hpp"
#include "ui/RegisterUiComponents.hpp"
#include "zones/RegisterZonesComponents.hpp"
#include "zones/single/RegisterSingleServerComponents.hpp"

namespace zarvo {

// Called after FrameworkLoop::Install; in main, a std::exception thrown here ends the start with
// exit code 1.
void RegisterProcessComponents() {
    RegisterServerComponents();
    RegisterSingleServerComponents();
    RegisterPresentationComponents();
    RegisterScreensComponents();
    RegisterSamplesComponents();
    InstallPresentation();
    RegisterUiComponents();
    InstallUi();
}

}  // namespace zarvo
