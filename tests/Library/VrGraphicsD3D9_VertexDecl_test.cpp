// The Direct3D 9 vertex declarations as the stand-in device holds them.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Library/Main/Windows/VrGraphicsD3D9_VertexDecl.h"
#include "tests/fixtures/D3D9BackEndFixture.h"

using namespace ViRer;

namespace {

// Reads vertex declarations back from the device to check their layout, identity and lifetime.
// GetDeclaration is called twice, with null for the count and then to fill a vector of that size,
// so the result includes the closing end marker. Each test pairs creation with release, as the
// declarations live in the shared GD3D9 tables.
std::vector<D3DVERTEXELEMENT9> Held(IDirect3DVertexDeclaration9* declaration) {
  UINT count = 0;
  declaration->GetDeclaration(nullptr, &count);
  std::vector<D3DVERTEXELEMENT9> elements(count);
  declaration->GetDeclaration(elements.data(), &count);
  return elements;
}

using D3D9VertexDeclTest = D3D9BackEndTest;

TEST_F(D3D9VertexDeclTest, TheLargestModelVertexIs224Bytes) {
  ASSERT_EQ(0, Graphics_D3D9_CreateVertexDeclarations());
  auto elements = Held(GD3D9.ModelDeclarations[1][2][8]);
  // The final 1 is the end marker, so the last real element sits at size - 2: offset 208 plus the
  // 16 bytes of a FLOAT4 makes 224.
  ASSERT_EQ(1u + 9u + 8u + 1u, elements.size());
  const D3DVERTEXELEMENT9& last = elements[elements.size() - 2];
  EXPECT_EQ(208, last.Offset);
  EXPECT_EQ(D3DDECLTYPE_FLOAT4, last.Type);
  EXPECT_EQ(D3DDECLUSAGE_TEXCOORD, last.Usage);
  EXPECT_EQ(7, last.UsageIndex);
  EXPECT_EQ(0xFF, elements.back().Stream);
  EXPECT_EQ(D3DDECLUSAGE_NORMAL, Held(GD3D9.ModelDeclarations[0][0][0])[1].Usage);
  EXPECT_EQ(32, Held(GD3D9.ModelDeclarations[0][0][1])[4].Offset);
  ASSERT_EQ(0, Graphics_D3D9_ReleaseVertexDeclarations());
}

TEST_F(D3D9VertexDeclTest, TwinFixedIndexesAreDistinctObjectsWithOneLayoutAndReleaseTwiceIsHarmless) {
  long before = D3D9_LiveObjectCount();
  ASSERT_EQ(0, Graphics_D3D9_CreateVertexDeclarations());
  EXPECT_EQ(before + 66, D3D9_LiveObjectCount());
  for (auto [a, b] : {std::pair{0, 2}, std::pair{3, 4}, std::pair{7, 10}, std::pair{8, 11}}) {
    EXPECT_NE(GD3D9.FixedDeclarations[a], GD3D9.FixedDeclarations[b]);
    auto first = Held(GD3D9.FixedDeclarations[a]), second = Held(GD3D9.FixedDeclarations[b]);
    // Must hold before the memcmp, which reads first.size() elements from both; the element struct
    // has no padding, so equal bytes mean equal layouts.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(D3DVERTEXELEMENT9)));
  }
  EXPECT_EQ(76, Held(GD3D9.FixedDeclarations[9])[9].Offset);
  // Made current so that the release below has a kept declaration to clear.
  Graphics_D3D9_State_SetVertexDeclaration(GD3D9.FixedDeclarations[3]);
  ASSERT_EQ(0, Graphics_D3D9_ReleaseVertexDeclarations());
  EXPECT_EQ(nullptr, Kept().declaration);
  ASSERT_EQ(0, Graphics_D3D9_ReleaseVertexDeclarations());
  EXPECT_EQ(before, D3D9_LiveObjectCount());
}

}  // namespace
