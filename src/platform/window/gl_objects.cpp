// GL object handles and shader compilation.
#include "platform/window/gl_objects.hpp"

#include <stdexcept>
#include <vector>

namespace rf::gl {

// Creates GL objects wrapped in owning handles and builds shader programs from source. The delete
// functions give GL's calls the single-id signature that Handle takes as its template argument, so
// each handle type frees its object the right way. makeTexture2D builds on makeTexture, and
// Program compiles both stages before it links them, throwing with the driver's log if a step
// fails.
void deleteBuffer(GLuint id) { glDeleteBuffers(1, &id); }
void deleteVertexArray(GLuint id) { glDeleteVertexArrays(1, &id); }
void deleteTexture(GLuint id) { glDeleteTextures(1, &id); }
void deleteFramebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
void deleteRenderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
void deleteProgram(GLuint id) { glDeleteProgram(id); }

Buffer makeBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return Buffer(id);
}

VertexArray makeVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return VertexArray(id);
}

Texture makeTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return Texture(id);
}

Framebuffer makeFramebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return Framebuffer(id);
}

Renderbuffer makeRenderbuffer() {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  return Renderbuffer(id);
}

Texture makeTexture2D(GLint internalFormat, int width, int height, GLenum format, GLenum type,
                      const void* pixels, GLint filter, GLint wrap) {
  Texture tex = makeTexture();
  glBindTexture(GL_TEXTURE_2D, tex.id());
  // Rows are read without padding. GL's default alignment of 4 would read a 3-pixel row of single
  // bytes as 4 bytes and skew the picture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A null pixels pointer only reserves storage, as for a render target. Just level 0 is set here,
  // so a mipmapped filter needs the other levels filled by the caller.
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  // Magnification has no mipmap modes, so the trilinear filter becomes plain linear for it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter == GL_LINEAR_MIPMAP_LINEAR ? GL_LINEAR : filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return tex;
}

namespace {

// The caller owns the returned shader and must delete it; on failure it is deleted here before the
// throw.
GLuint compile(const char* name, GLenum type, const std::string& source) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so the log is a valid C string even when the driver reports no
    // length.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    throw std::runtime_error(std::string("shader ") + name +
                             (type == GL_VERTEX_SHADER ? " (vertex): " : " (fragment): ") +
                             log.data());
  }
  return shader;
}

}  // namespace

Program::Program(const char* name, const std::string& vertexSource,
                 const std::string& fragmentSource) {
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
  GLuint fs = 0;
  try {
    fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  // Held by the member before linking, so a throw below still deletes the program.
  program_ = Handle<deleteProgram>(glCreateProgram());
  glAttachShader(program_.id(), vs);
  glAttachShader(program_.id(), fs);
  glLinkProgram(program_.id());
  // An attached shader is only marked for deletion and goes when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_.id(), GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[2048] = {};
    glGetProgramInfoLog(program_.id(), sizeof log, nullptr, log);
    throw std::runtime_error(std::string("shader ") + name + " (link): " + log);
  }
}

}  // namespace rf::gl
