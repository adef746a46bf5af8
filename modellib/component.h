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
//
// A hostile file can make a reader create one component for every few bytes,
// so the base is kept small: the list of owned components is threaded through
// the components themselves (an owner pays nothing per child and never
// reallocates), and the name costs one pointer until someone sets it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A byte string that takes no heap and one pointer of room while empty.
class TComponentName {
 public:
  TComponentName() = default;
  TComponentName(const TComponentName& other) { *this = other.str(); }
  TComponentName(TComponentName&&) noexcept = default;
  TComponentName& operator=(const TComponentName& other) { return *this = other.str(); }
  TComponentName& operator=(TComponentName&&) noexcept = default;
  TComponentName& operator=(std::string_view text) {
    if (text.empty())
      FText.reset();
    else if (FText)
      FText->assign(text);
    else
      FText = std::make_unique<std::string>(text);
    return *this;
  }
  TComponentName& operator=(const std::string& text) { return *this = std::string_view(text); }
  TComponentName& operator=(const char* text) { return *this = std::string_view(text); }

  const std::string& str() const { return FText ? *FText : Empty(); }
  operator const std::string&() const { return str(); }
  bool empty() const { return !FText; }
  size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  void clear() { FText.reset(); }

  friend bool operator==(const TComponentName& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const TComponentName& a, const TComponentName& b) {
    return a.str() == b.str();
  }

 private:
  static const std::string& Empty();
  std::unique_ptr<std::string> FText;
};

class TComponentBase {
 public:
  explicit TComponentBase(TComponentBase* AOwner = nullptr);
  virtual ~TComponentBase();

  TComponentBase(const TComponentBase&) = delete;
  TComponentBase& operator=(const TComponentBase&) = delete;

  TComponentBase* Owner() const { return FOwner; }
  // The components this one owns, in the order they were created (a copy:
  // creating or destroying a component does not change a list taken before).
  std::vector<TComponentBase*> Components() const;

  // A name for the caller's own use; nothing in the library reads it.
  TComponentName ComponentName;

 private:
  TComponentBase* FOwner;
  TComponentBase* FLastOwned = nullptr;    // the most recently created child
  TComponentBase* FPrevSibling = nullptr;  // the owner's child created just before this one
};
