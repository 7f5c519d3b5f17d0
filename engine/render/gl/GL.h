/*
 * One macro list drives everything here: each entry holds a pointer type, the name used in pg::gl
 * and the real entry point's name. This header expands it into declarations, and GL.cpp expands it
 * again to define, load and clear the pointers, so a new function needs only a new entry. The
 * pointers are shared by the whole process and start null, which means Load must succeed before
 * any of them is called. Every entry is required: one name the loader cannot find makes the whole
 * Load fail, so an optional function does not belong in this list.
 */
#pragma once
// The GL 3.3 core functions the renderer uses, loaded at run time through SDL_GL_GetProcAddress.
// They live in pg::gl under names that differ from the real entry points: globals named like the
// real functions clash with libGLESv2 when both end up in one process.
#include <GL/glcorearb.h>

#include <string>

namespace pg::gl {

// clang-format off
#define PG_GL_FUNCTIONS(X) \
    X(PFNGLGETSTRINGPROC, GetString, glGetString) \
    X(PFNGLGETERRORPROC, GetError, glGetError) \
    X(PFNGLGETINTEGERVPROC, GetIntegerv, glGetIntegerv) \
    X(PFNGLVIEWPORTPROC, Viewport, glViewport) \
    X(PFNGLSCISSORPROC, Scissor, glScissor) \
    X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor) \
    X(PFNGLCLEARPROC, Clear, glClear) \
    X(PFNGLENABLEPROC, Enable, glEnable) \
    X(PFNGLDISABLEPROC, Disable, glDisable) \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc) \
    X(PFNGLFRONTFACEPROC, FrontFace, glFrontFace) \
    X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask) \
    X(PFNGLBLENDFUNCPROC, BlendFunc, glBlendFunc) \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei) \
    X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels) \
    X(PFNGLFINISHPROC, Finish, glFinish) \
    X(PFNGLFLUSHPROC, Flush, glFlush) \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader) \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource) \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader) \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv) \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog) \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader) \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram) \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader) \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram) \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv) \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog) \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram) \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram) \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation) \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i) \
    X(PFNGLUNIFORM1FPROC, Uniform1f, glUniform1f) \
    X(PFNGLUNIFORM2FPROC, Uniform2f, glUniform2f) \
    X(PFNGLUNIFORM3FPROC, Uniform3f, glUniform3f) \
    X(PFNGLUNIFORM4FPROC, Uniform4f, glUniform4f) \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv, glUniform4fv) \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv) \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays) \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray) \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays) \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers) \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer) \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData) \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, glBufferSubData) \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer) \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f, glVertexAttrib4f) \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray) \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, glDrawElements) \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays) \
    X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures) \
    X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture) \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D) \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, glTexSubImage2D) \
    X(PFNGLTEXIMAGE3DPROC, TexImage3D, glTexImage3D) \
    X(PFNGLTEXSUBIMAGE3DPROC, TexSubImage3D, glTexSubImage3D) \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri) \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap, glGenerateMipmap) \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture) \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures) \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers) \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer) \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, glFramebufferTexture2D) \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, glFramebufferRenderbuffer) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus) \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers) \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, glGenRenderbuffers) \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, glBindRenderbuffer) \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage, glRenderbufferStorage) \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, glDeleteRenderbuffers) \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, glBlitFramebuffer)
// clang-format on

#define PG_GL_DECLARE(type, name, real) extern type name;
// Each entry becomes a declaration such as "extern PFNGLCLEARPROC Clear;", called like a function
// as gl::Clear(mask). The extern matters because the header is included in several places, while
// the single definition of each pointer is in GL.cpp. The third macro argument is not used here,
// but the list passes three to whatever macro it is given, so any new expansion must accept all
// three, even if it ignores some.
PG_GL_FUNCTIONS(PG_GL_DECLARE)
#undef PG_GL_DECLARE

using ProcLoader = void* (*)(const char* name);
// Loads every function; on failure names the first one missing and leaves the set unusable.
bool Load(ProcLoader loader, std::string& error);
// Tells whether the last Load completed and no Unload followed. Load lowers the flag before it
// starts, so a failed second Load gives false even if the first one had worked. Check this and not
// a single pointer, since a failed Load can leave some of them set.
bool Loaded();
// Sets every pointer back to null and lowers the flag; it makes no GL calls itself. Textures,
// buffers and programs must be deleted before this, because the Delete functions are reached
// through the same pointers. Load can fill the set again afterwards.
void Unload();

}  // namespace pg::gl
