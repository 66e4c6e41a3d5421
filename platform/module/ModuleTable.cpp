// The bootstrap table of the module registry: one provider per line, each
// listing the entries of one stand-in folder.
#include <iterator>

#include "platform/acm/Acm.h"
#include "platform/d3d11/D3D11.h"
#include "platform/d3d9/D3D9.h"
#include "platform/dinput/DInput.h"
#include "platform/dsound/DSound.h"
#include "platform/dxgi/DXGI.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/FontResource.h"
#include "platform/gdi/GDI.h"
#include "platform/mf/MF.h"
#include "platform/midi/Midi.h"
#include "platform/kernel/Kernel.h"
#include "platform/module/Module.h"
#include "platform/ole32/Ole32.h"
#include "platform/usp10/Usp10.h"
#include "platform/user/User.h"
#include "platform/xaudio2/XAudio2.h"
#include "platform/xinput/XInput.h"

// The registry calls these in order when it is first used, and where two providers list the same
// module and entry, the later line wins. A provider that is not listed here has to be added
// through PlatformModule_AddProvider.
const PlatformModuleProvider g_PlatformModuleProviders[] = {
    &Kernel_ModuleExports, &KernelWinmm_ModuleExports,   &User_ModuleExports,  &DInput_ModuleExports,
    &XInput_ModuleExports, &D3D11_ModuleExports,         &DXGI_ModuleExports,  &DSound_ModuleExports,
    &Gdi_ModuleExports,    &GdiFont_ModuleExports,       &D3D9_ModuleExports,  &Ole32_ModuleExports,
    &Midi_ModuleExports,   &GdiFontObject_ModuleExports, &Usp10_ModuleExports,
    &Acm_ModuleExports, &MF_ModuleExports, &XAudio2_ModuleExports,
};

// Module.h declares the array without a bound, so its size can be taken only here. Both objects
// are constant-initialized and therefore ready even if another file's static initializer loads a
// module.
const std::size_t g_PlatformModuleProviderCount = std::size(g_PlatformModuleProviders);
