/*
 * Collects GL calls for the render tests. Each __wrap_ function is reached in place of the GL
 * function of the same name, appends that name and its arguments to whatever vector `active`
 * points at, then forwards to the matching __real_ function. A GLLog's constructor empties one
 * static vector and points `active` at it, and its destructor sets `active` back to null, so calls
 * are stored only while a log exists. Calls, Count and Only all read through `active`, and because
 * every log shares that one vector, a new log wipes what an earlier one held.
 */
#include "tests/render/gl_log.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// Null while no GLLog exists; Record checks it, so wrapped calls still reach the driver then but
// leave no trace.
std::vector<GLCall>* active = nullptr;

// Arguments are kept as doubles; every GLenum and GLfloat converts to double exactly, so tests can
// compare them with ==, for example 0.4f sent to glColor4f against 0.4f written in the expected
// call.
void Record(const char* name, std::vector<double> args) {
  if (active) active->push_back({name, std::move(args)});
}

}  // namespace

// Used by GoogleTest to print a GLCall in failure messages: {"glTexCoord2f", {0, 0.5}} prints as
// glTexCoord2f(0, 0.5), and a call without arguments prints as glEnd().
void PrintTo(const GLCall& call, std::ostream* os) {
  *os << call.Name << "(";
  for (std::size_t i = 0; i < call.Args.size(); ++i) *os << (i ? ", " : "") << call.Args[i];
  *os << ")";
}

GLLog::GLLog() {
  // A single vector is shared by every log; clear() drops whatever an earlier log recorded.
  static std::vector<GLCall> calls;
  calls.clear();
  active = &calls;
}

GLLog::~GLLog() {
  active = nullptr;
}

const std::vector<GLCall>& GLLog::Calls() const {
  return *active;
}

std::size_t GLLog::Count(const std::string& name) const {
  return static_cast<std::size_t>(std::count_if(active->begin(), active->end(),
                                                [&](const GLCall& c) { return c.Name == name; }));
}

// Args[0] is compared exactly, so Count("glDisable", GL_TEXTURE_2D) counts only calls whose first
// argument is that enum; calls without arguments never match.
std::size_t GLLog::Count(const std::string& name, double firstArg) const {
  return static_cast<std::size_t>(std::count_if(
      active->begin(), active->end(),
      [&](const GLCall& c) { return c.Name == name && !c.Args.empty() && c.Args[0] == firstArg; }));
}

// Keeps the original order and any repeats; calls whose names are not listed are dropped.
std::vector<GLCall> GLLog::Only(const std::vector<std::string>& names) const {
  std::vector<GLCall> out;
  for (const GLCall& c : *active)
    if (std::find(names.begin(), names.end(), c.Name) != names.end()) out.push_back(c);
  return out;
}

// The wrapped entry points. Each records, then calls the driver.
extern "C" {
// With --wrap, the linker binds each __real_ name to the GL function itself.
void __real_glBegin(GLenum);
void __real_glEnd();
void __real_glNormal3f(GLfloat, GLfloat, GLfloat);
void __real_glTexCoord2f(GLfloat, GLfloat);
void __real_glVertex3fv(const GLfloat*);
void __real_glColor4f(GLfloat, GLfloat, GLfloat, GLfloat);
void __real_glEnable(GLenum);
void __real_glDisable(GLenum);
void __real_glBlendFunc(GLenum, GLenum);
void __real_glActiveTexture(GLenum);
void __real_glBindTexture(GLenum, GLuint);
void __real_glCullFace(GLenum);

void __wrap_glBegin(GLenum mode) {
  // Each wrapper records before it forwards, so the log order is the order of the calls.
  Record("glBegin", {double(mode)});
  __real_glBegin(mode);
}
void __wrap_glEnd() {
  Record("glEnd", {});
  __real_glEnd();
}
void __wrap_glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
  Record("glNormal3f", {x, y, z});
  __real_glNormal3f(x, y, z);
}
void __wrap_glTexCoord2f(GLfloat s, GLfloat t) {
  Record("glTexCoord2f", {s, t});
  __real_glTexCoord2f(s, t);
}
void __wrap_glVertex3fv(const GLfloat* v) {
  // Copies the three floats the pointer points at rather than the pointer itself, so later
  // comparisons do not depend on the caller's buffer; v must point at least three floats.
  Record("glVertex3fv", {v[0], v[1], v[2]});
  __real_glVertex3fv(v);
}
void __wrap_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  Record("glColor4f", {r, g, b, a});
  __real_glColor4f(r, g, b, a);
}
void __wrap_glEnable(GLenum cap) {
  Record("glEnable", {double(cap)});
  __real_glEnable(cap);
}
void __wrap_glDisable(GLenum cap) {
  Record("glDisable", {double(cap)});
  __real_glDisable(cap);
}
void __wrap_glBlendFunc(GLenum src, GLenum dst) {
  Record("glBlendFunc", {double(src), double(dst)});
  __real_glBlendFunc(src, dst);
}
void __wrap_glActiveTexture(GLenum unit) {
  Record("glActiveTexture", {double(unit)});
  __real_glActiveTexture(unit);
}
void __wrap_glBindTexture(GLenum target, GLuint name) {
  Record("glBindTexture", {double(target), double(name)});
  __real_glBindTexture(target, name);
}
void __wrap_glCullFace(GLenum mode) {
  Record("glCullFace", {double(mode)});
  __real_glCullFace(mode);
}
}
