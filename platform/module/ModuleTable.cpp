// The bootstrap table of the module registry: one provider per line, each
// listing the entries of one stand-in folder.
#include <iterator>

#include "platform/kernel/Kernel.h"
#include "platform/module/Module.h"
#include "platform/user/User.h"

const PlatformModuleProvider g_PlatformModuleProviders[] = {
    &Kernel_ModuleExports,
    &KernelWinmm_ModuleExports,
    &User_ModuleExports,
};

const std::size_t g_PlatformModuleProviderCount = std::size(g_PlatformModuleProviders);
