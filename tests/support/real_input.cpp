// The parts of real input that are the same on both builds, made of each
// build's primitives.
#include "tests/support/real_input.h"

namespace real_input {

void KeyTap(UINT vk) {
  KeyDown(vk);
  KeyUp(vk);
}

}  // namespace real_input
