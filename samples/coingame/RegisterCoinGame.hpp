#pragma once
// The component types of the coin game sample.
namespace zarvo {

void RegisterCoinGameComponents();

}  // namespace zarvo
