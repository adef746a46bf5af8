// The component base: the owner's list, destruction order and removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modellib/component.h"

namespace {

// Records its tag in a shared log when destroyed.
class TLogged : public TComponentBase {
 public:
  TLogged(TComponentBase* owner, std::string tag, std::vector<std::string>& log)
      : TComponentBase(owner), FTag(std::move(tag)), FLog(log) {}
  ~TLogged() override { FLog.push_back(FTag); }

 private:
  std::string FTag;
  std::vector<std::string>& FLog;
};

// A component's own destructor runs before its base destroys its children.
TEST(Component, AnOwnerDestroysItsChildrenNewestFirstAndDepthFirst) {
  std::vector<std::string> log;
  {
    TLogged root(nullptr, "root", log);
    auto* a = new TLogged(&root, "a", log);
    new TLogged(a, "a1", log);
    new TLogged(a, "a2", log);
    auto* b = new TLogged(&root, "b", log);
    new TLogged(b, "b1", log);
    EXPECT_EQ(root.Components(), (std::vector<TComponentBase*>{a, b}));
    EXPECT_EQ(a->Owner(), &root);
    EXPECT_EQ(root.Owner(), nullptr);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"root", "b", "b1", "a", "a2", "a1"}));
}

TEST(Component, DeletingAChildTakesItOutOfItsOwnersList) {
  // Each position in the list: oldest, middle, newest.
  for (int gone = 0; gone < 3; ++gone) {
    SCOPED_TRACE(gone);
    std::vector<std::string> log;
    TComponentBase owner;
    std::vector<TComponentBase*> children;
    for (const char* tag : {"0", "1", "2"}) children.push_back(new TLogged(&owner, tag, log));
    delete children[gone];
    children.erase(children.begin() + gone);
    EXPECT_EQ(owner.Components(), children);
    // The list stays whole: a child created afterwards is appended, and the
    // owner destroys what is left, each once.
    children.push_back(new TLogged(&owner, "3", log));
    EXPECT_EQ(owner.Components(), children);
    delete children.back();
    children.pop_back();
    EXPECT_EQ(owner.Components(), children);
    EXPECT_EQ(log.size(), 2u);
  }
}

TEST(Component, TheNameIsTheCallersOwn) {
  TComponentBase c;
  EXPECT_TRUE(c.ComponentName.empty());
  EXPECT_EQ(c.ComponentName.str(), "");
  c.ComponentName = "main";
  const std::string& name = c.ComponentName;
  EXPECT_EQ(name, "main");
  c.ComponentName = std::string("other");
  EXPECT_EQ(c.ComponentName, "other");
  c.ComponentName = "";
  EXPECT_TRUE(c.ComponentName.empty());
}

}  // namespace
