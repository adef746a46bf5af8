/*
 * Draws a posed skeleton with immediate-mode GL in two passes, line pairs from each parent joint
 * to its child and then a point at every joint, reading each joint's position from the translation
 * column (elements 12 to 14) of its pose matrix.
 */
#include "modellib/skeleton/bone_figure.h"

#include <GL/gl.h>

#include <algorithm>

void RenderBones(const std::vector<CLSMatrix>& pose, const std::vector<int32_t>& parents) {
  const size_t n = std::min(pose.size(), parents.size());
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(3.0f);
  glColor3f(1.0f, 0.85f, 0.3f);
  glBegin(GL_LINES);
  for (size_t i = 0; i < n; ++i) {
    const int32_t parent = parents[i];
    // Roots (-1) and parent indices at or past n draw no line, so a bad parent never reads outside
    // pose.
    if (parent < 0 || static_cast<size_t>(parent) >= n) continue;
    glVertex3fv(&pose[static_cast<size_t>(parent)].m_Matrix[12]);
    glVertex3fv(&pose[i].m_Matrix[12]);
  }
  glEnd();
  glPointSize(6.0f);
  glColor3f(1.0f, 1.0f, 1.0f);
  glBegin(GL_POINTS);
  for (size_t i = 0; i < n; ++i) glVertex3fv(&pose[i].m_Matrix[12]);
  glEnd();
  glPopAttrib();
}
