// The Direct3D 9 back end's least forms: no Direct3D 9 device can be made,
// so every operation has nothing to do.
#pragma once

namespace ViRer {

int Graphics_D3D9_InitializeFirstStage();
int Graphics_D3D9_ReleaseSystem();
// Before start: hardware rendering with Direct3D 9, the Ex device allowed
// when the flag is set.
int Graphics_D3D9_SelectExDevice(int flag);
// Every other Direct3D 9 operation: nothing to do without the device.
int Graphics_D3D9_NoDevice();

}  // namespace ViRer
