// Software rendering (no device) behind the dispatch layer.
#pragma once

namespace ViRer {

int Graphics_Soft_InitializeFirstStage();
int Graphics_Soft_Present();

}  // namespace ViRer
