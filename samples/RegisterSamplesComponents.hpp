#pragma once
// The component types of the framework's sample scenes.
namespace zarvo {

void RegisterSamplesComponents();

}  // namespace zarvo
