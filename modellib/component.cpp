#include "modellib/component.h"

#include <algorithm>

TComponentBase::TComponentBase(TComponentBase* AOwner) : FOwner(AOwner) {
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponentBase::~TComponentBase() {
  // Each child takes itself out of FComponents as it goes.
  while (!FComponents.empty()) delete FComponents.back();
  if (FOwner) {
    auto& siblings = FOwner->FComponents;
    auto it = std::find(siblings.rbegin(), siblings.rend(), this);
    if (it != siblings.rend()) siblings.erase(std::next(it).base());
  }
}
