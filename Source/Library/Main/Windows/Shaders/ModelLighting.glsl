// The light sums of a model: what the lit programs add up over their
// lights, per vertex or per pixel.
struct ModelSums {
  vec3 Ambient;    // the lights' ambient, attenuated
  vec3 Diffuse;    // the lights' diffuse x facing, attenuated
  vec3 Specular;
  vec3 RawDiffuse;
  vec3 RawAmbient;
  float Intensity;  // facing x attenuation, summed
};

ModelSums NoLight() { return ModelSums(vec3(0.0), vec3(0.0), vec3(0.0), vec3(0.0), vec3(0.0), 0.0); }

void AddLight(inout ModelSums sums, int i, int type, vec3 position, vec3 normal) {
  if (type == 0) return;
  sums.RawDiffuse += Common.Lights[i].Diffuse;
  sums.RawAmbient += Common.Lights[i].Ambient.rgb;
  vec3 toLight;
  float scale;
  if (!LightToward(i, type, position, toLight, scale)) return;
  sums.Ambient += Common.Lights[i].Ambient.rgb * scale;
  float facing = dot(normal, toLight);
  if (facing <= 0.0) return;
  sums.Diffuse += Common.Lights[i].Diffuse * facing * scale;
  sums.Intensity += facing * scale;
  sums.Specular += LightHighlight(i, toLight, position, normal, scale);
}

// Adds one light's sums, its shadowed terms (diffuse, specular, toon
// intensity) scaled by how much of the light reaches the point.
void AddReached(inout ModelSums sums, ModelSums light, float reach) {
  sums.Ambient += light.Ambient;
  sums.Diffuse += light.Diffuse * reach;
  sums.Specular += light.Specular * reach;
  sums.RawDiffuse += light.RawDiffuse;
  sums.RawAmbient += light.RawAmbient;
  sums.Intensity += light.Intensity * reach;
}
