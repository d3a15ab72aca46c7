#include "app/registration/ProcessComponents.hpp"

#include "presentation/RegisterPresentationComponents.hpp"
#include "samples/RegisterSamplesComponents.hpp"
#include "screens/RegisterScreensComponents.hpp"
#include "ui/RegisterUiComponents.hpp"
#include "zones/RegisterZonesComponents.hpp"

namespace zarvo {

void RegisterProcessComponents() {
    RegisterServerComponents();
    RegisterPresentationComponents();
    RegisterScreensComponents();
    RegisterSamplesComponents();
    InstallPresentation();
    RegisterUiComponents();
    InstallUi();
}

}  // namespace zarvo
