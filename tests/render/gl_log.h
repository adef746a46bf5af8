// A log of the GL calls the renderer makes. The test program is linked with
// --wrap for each function below, so calls from the library land in
// gl_log.cpp, are recorded while a GLLog is alive, and are passed on to the
// real driver.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

struct GLCall {
  std::string Name;
  std::vector<double> Args;  // glVertex3fv: the three coordinates it points at

  bool operator==(const GLCall& other) const { return Name == other.Name && Args == other.Args; }
};
void PrintTo(const GLCall& call, std::ostream* os);

// Records the wrapped calls made during its lifetime (one at a time).
class GLLog {
 public:
  GLLog();
  ~GLLog();
  GLLog(const GLLog&) = delete;
  GLLog& operator=(const GLLog&) = delete;

  const std::vector<GLCall>& Calls() const;
  // Calls of that name (and, when given, that first argument).
  std::size_t Count(const std::string& name) const;
  std::size_t Count(const std::string& name, double firstArg) const;
  // The calls of the given names only, in order.
  std::vector<GLCall> Only(const std::vector<std::string>& names) const;
};
