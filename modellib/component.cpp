#include "modellib/component.h"

#include <algorithm>

const std::string& TComponentName::Empty() {
  static const std::string empty;
  return empty;
}

TComponentBase::TComponentBase(TComponentBase* AOwner) : FOwner(AOwner) {
  if (FOwner) {
    FPrevSibling = FOwner->FLastOwned;
    FOwner->FLastOwned = this;
  }
}

TComponentBase::~TComponentBase() {
  // Each child takes itself out of the list as it goes, so the last one
  // created is always at the head.
  while (FLastOwned) delete FLastOwned;
  if (!FOwner) return;
  // An owner destroying its children finds each at the head; a component
  // deleted on its own walks back from the newest sibling.
  TComponentBase** link = &FOwner->FLastOwned;
  while (*link && *link != this) link = &(*link)->FPrevSibling;
  if (*link) *link = FPrevSibling;
}

std::vector<TComponentBase*> TComponentBase::Components() const {
  std::vector<TComponentBase*> list;
  for (TComponentBase* c = FLastOwned; c; c = c->FPrevSibling) list.push_back(c);
  std::reverse(list.begin(), list.end());
  return list;
}
