// Draw preparation: the blend kind, standard 2D pixel shader, alpha test
// and blend factor that the draw settings ask for.
#include "VrGraphicsD3D11_Draw.h"

namespace ViRer {

namespace {

constexpr unsigned kTrans = 0x1, kIntegerCoords = 0x2, kImage = 0x8000, kAlphaChannel = 0x10000,
                   kTransColor = 0x20000;

int BlendKindOf(const D3D11_DRAW_SETTINGS& s) {
  if (s.BlendMode != 0) return s.BlendMode == 3 ? 16 : s.BlendMode;
  int kind = s.CopyBlend ? 14 : 0;
  if (!s.HasTexture) return kind;
  if (s.HasBlendTexture) {
    if (s.BlendTexMode == 1 || s.UseTransColor || s.UseAlphaChannel) kind = 1;
  } else if (s.UseAlphaChannel) {
    kind = 1;
  }
  return kind;
}

void SetTest(D3D11_DRAW_CHOICE& c, int function, int reference) {
  c.AlphaTestOn = 1;
  c.AlphaTestFunc = function;
  c.AlphaTestRef = reference;
}

// The user's alpha test when one is chosen; 1 when it was applied.
bool UserTest(const D3D11_DRAW_SETTINGS& s, D3D11_DRAW_CHOICE& c) {
  if (s.AlphaTestMode == -1) return false;
  SetTest(c, s.AlphaTestMode, s.AlphaTestRef);
  return true;
}

void SetFactor(D3D11_DRAW_CHOICE& c, float r, float g, float b, float a) {
  c.FactorSet = 1;
  c.Factor[0] = r;
  c.Factor[1] = g;
  c.Factor[2] = b;
  c.Factor[3] = a;
}

// The soft border wipe: the scale S and offset O of the factor colour.
void BorderWipeFactor(int border, int range, D3D11_DRAW_CHOICE& c) {
  const int scale = range <= 64 ? 4 : range <= 128 ? 2 : 1;
  const int span = 256 * (1 + scale);        // 1280, 768, 512
  const int knee = 256 * scale;              // 1024, 512, 256
  const int rise = range <= 64 ? 64 : range <= 128 ? 128 : 255;
  const int covered = span - border * span / 255;
  const int offset = covered < knee ? -(255 - covered * 255 / knee) : (covered - knee) * rise / 256;
  SetFactor(c, 0.0f, 0.0f, float(scale), float(offset) / 255.0f);
}

// Alpha test, factor colour and blend column of a draw with a blend texture;
// the blend column of the shader index.
int BlendTextureChoice(const D3D11_DRAW_SETTINGS& s, const int* row, D3D11_DRAW_CHOICE& c, int* ach) {
  const bool user = UserTest(s, c);
  *ach = user && s.AlphaTestMode != D3D11_CMP_GREATER;
  switch (s.BlendTexMode) {
    case 0:
      if (!user && (s.UseTransColor || s.UseAlphaChannel || row[1] == 1)) SetTest(c, D3D11_CMP_GREATER, 0);
      SetFactor(c, 1.0f, 1.0f, 1.0f, float(s.BlendRatio) / 255.0f);
      return 1;
    case 1:
      c.BorderSkip = s.BorderParam == 255;
      c.AlphaTestOn = 0;
      *ach = 0;
      if (s.BorderRange <= 1) {
        const bool raise = s.BorderParam == 0 && (s.UseAlphaChannel || s.UseTransColor);
        SetTest(c, D3D11_CMP_GREATER_EQUAL, raise ? 1 : s.BorderParam);
        *ach = 1;
        SetFactor(c, 0.0f, 0.0f, 1.0f, 0.0f);
        c.BlendKind = 0;
      } else {
        BorderWipeFactor(s.BorderParam, s.BorderRange, c);
      }
      return 2;
    default:
      if (!user && row[1] == 1) SetTest(c, D3D11_CMP_GREATER, 0);
      return 3;
  }
}

}  // namespace

D3D11_DRAW_CHOICE Graphics_D3D11_ChooseDrawSettings(const D3D11_DRAW_SETTINGS& s) {
  D3D11_DRAW_CHOICE c{};
  int kind = BlendKindOf(s);
  if (kind < 0 || kind > 32) kind = 0;
  const int* row = D3D11_BLEND_MODE_TABLE[kind];
  c.BlendKind = kind;
  c.ShaderType = row[0];
  if (!s.HasTexture) {
    const bool user = UserTest(s, c);
    c.PixelShader = c.ShaderType * 2 + (user && s.AlphaTestMode != D3D11_CMP_GREATER);
    return c;
  }
  c.Textured = 1;
  const int igtalpha = !s.UseAlphaChannel && !s.UseTransColor && (s.HasBlendTexture || !s.DepthTestOn);
  const int igcolor = s.IgnoreColor != 0;
  int ach = 0, blend = 0;
  if (s.HasBlendTexture) {
    c.VertexType = 2;
    blend = BlendTextureChoice(s, row, c, &ach);
  } else {
    c.VertexType = 1;
    if (UserTest(s, c))
      ach = s.AlphaTestMode != D3D11_CMP_GREATER;
    else if (s.UseTransColor)
      SetTest(c, D3D11_CMP_GREATER, 16);
    else if (row[1] == 1 && row[9] == 1)
      SetTest(c, D3D11_CMP_GREATER, 0);
  }
  c.PixelShader = blend * 56 + c.ShaderType * 8 + igcolor * 4 + igtalpha * 2 + ach;
  return c;
}

void Graphics_D3D11_DrawAlphaFlags(unsigned flags, int blendMode, int samplingMode, int* useAlphaChannel,
                                   int* useTransColor) {
  *useAlphaChannel = 0;
  *useTransColor = 0;
  if (!(flags & kImage) || !(flags & kTrans) || !(flags & (kAlphaChannel | kTransColor))) return;
  if ((blendMode != 0 && blendMode != 8) || (!(flags & kIntegerCoords) && samplingMode == 1)) {
    *useAlphaChannel = 1;
    return;
  }
  *useAlphaChannel = (flags & kAlphaChannel) != 0;
  *useTransColor = (flags & kTransColor) != 0;
}

}  // namespace ViRer
