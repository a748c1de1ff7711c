// Owning handles for GL objects and a small shader-program helper. Every one needs the GL
// context current when it is made and when it dies.
#pragma once

#include "platform/window/gl.hpp"

#include <string>
#include <utility>

namespace rf::gl {

// A GL name with its delete function; moves, never copies.
template <void (*Delete)(GLuint)>
class Handle {
public:
  Handle() = default;
  explicit Handle(GLuint id) : id_(id) {}
  Handle(Handle&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      reset();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  GLuint id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void reset() {
    if (id_) Delete(id_);
    id_ = 0;
  }
private:
  GLuint id_ = 0;
};

void deleteBuffer(GLuint id);
void deleteVertexArray(GLuint id);
void deleteTexture(GLuint id);
void deleteFramebuffer(GLuint id);
void deleteRenderbuffer(GLuint id);
void deleteProgram(GLuint id);

using Buffer = Handle<deleteBuffer>;
using VertexArray = Handle<deleteVertexArray>;
using Texture = Handle<deleteTexture>;
using Framebuffer = Handle<deleteFramebuffer>;
using Renderbuffer = Handle<deleteRenderbuffer>;

Buffer makeBuffer();
VertexArray makeVertexArray();
Texture makeTexture();
Framebuffer makeFramebuffer();
Renderbuffer makeRenderbuffer();
// A 2D texture with one filter for both directions and one wrap mode, left bound.
Texture makeTexture2D(GLint internalFormat, int width, int height, GLenum format, GLenum type,
                      const void* pixels, GLint filter, GLint wrap);

// A linked program; uniform locations are looked up by name when set.
class Program {
public:
  // Throws std::runtime_error with the compiler's log: our shaders are fixed text, so a
  // failure is a driver that cannot run the game.
  Program(const char* name, const std::string& vertexSource, const std::string& fragmentSource);
  void use() const { glUseProgram(program_.id()); }
  GLint uniform(const char* name) const { return glGetUniformLocation(program_.id(), name); }
private:
  Handle<deleteProgram> program_;
};

}  // namespace rf::gl
