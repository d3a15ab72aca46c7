#pragma once
// Registers the single-server path's component types and its manager's hook samples.
namespace zarvo {

void RegisterSingleServerComponents();

}  // namespace zarvo
