// The device: creation through D3D11CreateDevice, its DXGI face, buffers and
// the program cache of linked shader combinations.
#include <cstring>

#include "platform/d3d11/D3D11_Internal.h"

// Creates the device with its immediate context on an acquired GL renderer, makes buffers that
// keep CPU copies where their usage needs them, and caches linked GL programs by shader ids and
// the pixel stage's form. The renderer is acquired at creation and given back as the destructor's
// last step, after the programs are deleted. The DXGI face forwards its reference counting and
// queries to the device, so either interface keeps the same object alive. Deletions advance a
// shared counter that tells when remembered GL names are stale.
D3D_FEATURE_LEVEL D3D11_MaxFeatureLevel();

namespace {

// Only an immutable buffer is written once: a default one takes
// UpdateSubresource as often as its owner likes (a static hint makes the GL
// format a performance warning at every update past the first few).
GLenum BufferUsageHint(UINT usage) { return usage == D3D11_USAGE_IMMUTABLE ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW; }

// The DXGI face of a device: shares the device's reference count.
class DXGIDeviceFace final : public IDXGIDevice1 {
 public:
  // The pointer is borrowed: the device deletes this face in its destructor, so a counted
  // reference here would keep both alive for good.
  explicit DXGIDeviceFace(D3D11Device* device) : device_(device) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return device_->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return device_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return device_->Release(); }
  HRESULT STDMETHODCALLTYPE GetAdapter(IDXGIAdapter** adapter) override {
    if (!adapter) return E_INVALIDARG;
    *adapter = device_->adapter;
    if (*adapter) (*adapter)->AddRef();
    return *adapter ? S_OK : DXGI_ERROR_INVALID_CALL;
  }
  HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT latency) override {
    if (latency > 16) return E_INVALIDARG;
    // Zero restores the default of 3 and 1 to 16 are kept as given; 17 is refused above and leaves
    // the old value.
    device_->maxFrameLatency = latency ? latency : 3;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMaximumFrameLatency(UINT* latency) override {
    if (!latency) return E_INVALIDARG;
    *latency = device_->maxFrameLatency;
    return S_OK;
  }
  virtual ~DXGIDeviceFace() = default;

 private:
  D3D11Device* device_;
};

IDXGIDevice1* DXGIFaceOf(D3D11Device* device) {
  if (!device->dxgiFace) device->dxgiFace = new DXGIDeviceFace(device);
  return static_cast<IDXGIDevice1*>(device->dxgiFace);
}

}  // namespace

HRESULT WINAPI D3D11CreateDevice(IDXGIAdapter* adapter, UINT, HMODULE, UINT, const D3D_FEATURE_LEVEL* levels,
                                 UINT levelCount, UINT, ID3D11Device** device, D3D_FEATURE_LEVEL* level,
                                 ID3D11DeviceContext** context) {
  if (device) *device = nullptr;
  if (context) *context = nullptr;
  static const D3D_FEATURE_LEVEL kDefault[] = {D3D_FEATURE_LEVEL_11_0};
  if (!levels || levelCount == 0) {
    levels = kDefault;
    levelCount = 1;
  }
  D3D_FEATURE_LEVEL granted = static_cast<D3D_FEATURE_LEVEL>(0);
  // The caller's order decides, not the highest level: with a maximum of 11_1, the list 11_0, 11_1
  // grants 11_0.
  for (UINT i = 0; i < levelCount && !granted; ++i)
    if (levels[i] <= D3D11_MaxFeatureLevel()) granted = levels[i];
  if (!granted) return E_INVALIDARG;
  // Acquired only once a level is granted, so the refusal above has nothing to give back.
  if (!GLRenderer_Acquire()) return DXGI_ERROR_UNSUPPORTED;
  GLRenderer_MakeCurrent();
  auto* made = new D3D11Device();
  made->featureLevel = granted;
  made->context = new D3D11Context(made);
  made->context->Setup();
  if (adapter) {
    adapter->AddRef();
    made->adapter = adapter;
  }
  if (level) *level = granted;
  if (context) made->GetImmediateContext(context);
  if (device)
    *device = made;
  else
    made->Release();
  return S_OK;
}

D3D11Device::~D3D11Device() {
  for (auto& entry : programs) glDeleteProgram(entry.second);
  programs.clear();
  ++g_D3D11ObjectDeletions;
  if (context) context->Release();
  if (adapter) adapter->Release();
  // Deleted directly, as the face's own Release would count down the device instead.
  delete static_cast<DXGIDeviceFace*>(dxgiFace);
  GLRenderer_Release();
}

void* D3D11Device::Query(REFIID iid) {
  if (iid == IID_ID3D11Device) return static_cast<ID3D11Device*>(this);
  if (iid == IID_IDXGIDevice || iid == IID_IDXGIDevice1) return DXGIFaceOf(this);
  return nullptr;
}

// The query's reference is given back at once, so the result is borrowed: the caller must keep the
// device alive by other means.
ID3D11Device* D3D11_DeviceOf(IUnknown* object) {
  if (!object) return nullptr;
  ID3D11Device* device = nullptr;
  if (object->QueryInterface(IID_ID3D11Device, reinterpret_cast<void**>(&device)) != S_OK) return nullptr;
  device->Release();
  return device;
}

// A cached key returns without a look at `stages`, so the key must identify every source that goes
// into the link. Null stages are skipped; 0 means the combination failed to compile or link.
GLuint D3D11Device::ProgramFor(const std::vector<std::uint64_t>& key,
                               const std::vector<const D3D11ShaderStage*>& stages) {
  auto found = programs.find(key);
  if (found != programs.end()) return found->second;
  GLuint program = glCreateProgram();
  std::vector<GLuint> compiled;
  // A stage that does not compile fails the program: linked without it, the
  // program would draw with no such stage.
  bool everyStage = true;
  for (const D3D11ShaderStage* stage : stages)
    if (stage) {
      const GLuint shader = GLRenderer_CompileShader(stage->kind, stage->source.data(), GLint(stage->source.size()));
      everyStage = everyStage && shader != 0;
      if (!shader) continue;
      glAttachShader(program, shader);
      compiled.push_back(shader);
    }
  if (everyStage) glLinkProgram(program);
  // The linked program needs its stages no more.
  for (GLuint shader : compiled) {
    // Detached first, because GL keeps a deleted shader alive while a program still has it
    // attached.
    glDetachShader(program, shader);
    glDeleteShader(shader);
  }
  GLint linked = GL_FALSE;
  if (everyStage) glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(program);
    ++g_D3D11ObjectDeletions;
    program = 0;
  }
  // Failures are stored as 0 too, so a bad combination is not compiled again at the next request.
  programs[key] = program;
  return program;
}

void D3D11Device::ForgetShader(std::uint64_t id) {
  for (auto entry = programs.begin(); entry != programs.end();) {
    // The stages' ids come first; the pixel stage's form follows them.
    bool uses = false;
    // With the key 5, 7, 0, 9, forgetting 7 drops the program, while forgetting 9 keeps it: the
    // fourth number is a form, not an id.
    for (std::size_t i = 0; i < entry->first.size() && i < kProgramKeyStages; ++i) uses = uses || entry->first[i] == id;
    if (uses) {
      if (entry->second) glDeleteProgram(entry->second);
      ++g_D3D11ObjectDeletions;
      entry = programs.erase(entry);
    } else {
      ++entry;
    }
  }
}

HRESULT D3D11Device::CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                  ID3D11Buffer** out) {
  if (!desc || desc->ByteWidth == 0) return E_INVALIDARG;
  if ((desc->BindFlags & D3D11_BIND_CONSTANT_BUFFER) && desc->ByteWidth % 16 != 0) return E_INVALIDARG;
  if (desc->Usage == D3D11_USAGE_DYNAMIC && !(desc->CPUAccessFlags & D3D11_CPU_ACCESS_WRITE)) return E_INVALIDARG;
  if (desc->Usage == D3D11_USAGE_IMMUTABLE && !(data && data->pSysMem)) return E_INVALIDARG;
  // Without an output pointer the call only validates the description, and S_FALSE reports
  // success.
  if (!out) return S_FALSE;
  auto* buffer = new D3D11Buffer();
  buffer->desc = *desc;
  buffer->access = {desc->Usage, desc->CPUAccessFlags, std::vector<bool>(1)};
  // ByteWidth is above zero here, so from now on an empty shadow means default or immutable usage.
  if (desc->Usage == D3D11_USAGE_DYNAMIC || desc->Usage == D3D11_USAGE_STAGING)
    buffer->shadow.assign(desc->ByteWidth, 0);
  if (data && data->pSysMem && !buffer->shadow.empty())
    std::memcpy(buffer->shadow.data(), data->pSysMem, desc->ByteWidth);
  if (desc->BindFlags & D3D11_BIND_CONSTANT_BUFFER) {
    buffer->constantsKnown = data && data->pSysMem;
    // A constant buffer with a shadow has its contents there, so this copy exists only without
    // one.
    if (buffer->shadow.empty()) buffer->constants.assign(desc->ByteWidth, 0);
    if (buffer->constantsKnown && !buffer->constants.empty())
      std::memcpy(buffer->constants.data(), data->pSysMem, desc->ByteWidth);
  }
  // A staging buffer lives in its shadow alone; its GL name stays 0, which the destructor checks.
  if (desc->Usage != D3D11_USAGE_STAGING) {
    glCreateBuffers(1, &buffer->buffer);
    glNamedBufferData(buffer->buffer, desc->ByteWidth, data ? data->pSysMem : nullptr, BufferUsageHint(desc->Usage));
    if (glGetError() != GL_NO_ERROR) {
      buffer->Release();
      return E_OUTOFMEMORY;
    }
  }
  *out = buffer;
  return S_OK;
}

D3D11Buffer::~D3D11Buffer() {
  if (!buffer) return;
  glDeleteBuffers(1, &buffer);
  ++g_D3D11ObjectDeletions;
}

void* D3D11Buffer::Query(REFIID iid) {
  return iid == IID_ID3D11Resource ? static_cast<ID3D11Resource*>(this) : nullptr;
}
