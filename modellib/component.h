// The component base shared by scenes, meshes, materials, skeletons and bones.
//
// A component created with an owner is appended to the owner's list of owned
// components, and the owner destroys it: destroying a component first destroys
// every component it owns (the most recently created first), then takes it out
// of its own owner's list. Objects that a later load drops from a scene's
// arrays therefore stay owned and are destroyed exactly once, with the scene.
//
// Components are always created with `new` and released with `delete` (or by
// their owner); one without an owner belongs to whoever created it.
#pragma once

#include <string>
#include <vector>

class TComponentBase {
 public:
  explicit TComponentBase(TComponentBase* AOwner = nullptr);
  virtual ~TComponentBase();

  TComponentBase(const TComponentBase&) = delete;
  TComponentBase& operator=(const TComponentBase&) = delete;

  TComponentBase* Owner() const { return FOwner; }
  const std::vector<TComponentBase*>& Components() const { return FComponents; }

  // A name for the caller's own use; nothing in the library reads it.
  std::string ComponentName;

 private:
  TComponentBase* FOwner;
  std::vector<TComponentBase*> FComponents;
};
