// Matrix4x4: 4x4 float matrix for transforms and projections, column vectors (M * v).
//
// Stored column by column; mRC is row R, column C, and operator()(row, col) reaches the same
// element. == compares the columns approximately, like Vector4. A default-constructed matrix
// is identity (not zero), so an unset transform is harmless; use Matrix4x4::zero for zero.
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <stdexcept>
#include <string>

namespace Engine {

struct Matrix4x4 {
    float m00 = 1.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
    float m01 = 0.0f, m11 = 1.0f, m21 = 0.0f, m31 = 0.0f;
    float m02 = 0.0f, m12 = 0.0f, m22 = 1.0f, m32 = 0.0f;
    float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 1.0f;

    constexpr Matrix4x4() = default;
    constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2, const Vector4& column3)
        : m00(column0.x), m10(column0.y), m20(column0.z), m30(column0.w),
          m01(column1.x), m11(column1.y), m21(column1.z), m31(column1.w),
          m02(column2.x), m12(column2.y), m22(column2.z), m32(column2.w),
          m03(column3.x), m13(column3.y), m23(column3.z), m33(column3.w)
    {
    }

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    // Column-major index 0..15 (index = column * 4 + row).
    float& operator[](int index)
    {
        if (index < 0 || index > 15) throw std::out_of_range("Invalid matrix index!");
        return Data()[index];
    }
    float operator[](int index) const { return const_cast<Matrix4x4&>(*this)[index]; }
    float& operator()(int row, int column)
    {
        if (row < 0 || row > 3 || column < 0 || column > 3) throw std::out_of_range("Invalid matrix index!");
        return Data()[column * 4 + row];
    }
    float operator()(int row, int column) const { return const_cast<Matrix4x4&>(*this)(row, column); }

    Vector4 GetColumn(int index) const
    {
        if (index < 0 || index > 3) throw std::out_of_range("Invalid column index!");
        const float* c = Data() + index * 4;
        return {c[0], c[1], c[2], c[3]};
    }
    Vector4 GetRow(int index) const
    {
        if (index < 0 || index > 3) throw std::out_of_range("Invalid row index!");
        const float* d = Data();
        return {d[index], d[4 + index], d[8 + index], d[12 + index]};
    }
    void SetColumn(int index, const Vector4& column)
    {
        if (index < 0 || index > 3) throw std::out_of_range("Invalid column index!");
        float* c = Data() + index * 4;
        c[0] = column.x; c[1] = column.y; c[2] = column.z; c[3] = column.w;
    }
    void SetRow(int index, const Vector4& row)
    {
        if (index < 0 || index > 3) throw std::out_of_range("Invalid row index!");
        float* d = Data();
        d[index] = row.x; d[4 + index] = row.y; d[8 + index] = row.z; d[12 + index] = row.w;
    }

    // Full projective transform: divides by the resulting w.
    Vector3 MultiplyPoint(const Vector3& p) const
    {
        const float x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
        const float y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
        const float z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
        const float w = 1.0f / (m30 * p.x + m31 * p.y + m32 * p.z + m33);
        return {x * w, y * w, z * w};
    }
    // Affine transform (the bottom row is taken as 0 0 0 1); the fast path for TRS matrices.
    constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const
    {
        return {m00 * p.x + m01 * p.y + m02 * p.z + m03,
                m10 * p.x + m11 * p.y + m12 * p.z + m13,
                m20 * p.x + m21 * p.y + m22 * p.z + m23};
    }
    // Direction transform: the upper 3x3 only, no translation.
    constexpr Vector3 MultiplyVector(const Vector3& v) const
    {
        return {m00 * v.x + m01 * v.y + m02 * v.z,
                m10 * v.x + m11 * v.y + m12 * v.z,
                m20 * v.x + m21 * v.y + m22 * v.z};
    }

    // Zero matrix when singular.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;
    float Determinant() const;
    bool IsIdentity() const;
    // Translation of an affine matrix (column 3).
    constexpr Vector3 GetPosition() const { return {m03, m13, m23}; }
    // Rotation of a TRS matrix: forward from column 2, up from column 1; skew is discarded.
    Quaternion Rotation() const;
    // Scale of a TRS matrix as far as a scale can express it, signed relative to Rotation():
    // a mirrored X column (negative determinant) comes back as a negative x.
    Vector3 LossyScale() const;
    void SetTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
    {
        *this = TRS(position, rotation, scale);
    }

    // Four rows of tab-separated values with five decimals.
    std::string ToString() const;

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b)
    {
        Matrix4x4 r;
        const float* A = a.Data();
        const float* B = b.Data();
        float* R = r.Data();
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                R[c * 4 + row] = A[row] * B[c * 4] + A[4 + row] * B[c * 4 + 1] + A[8 + row] * B[c * 4 + 2] +
                                 A[12 + row] * B[c * 4 + 3];
        return r;
    }
    friend constexpr Vector4 operator*(const Matrix4x4& m, const Vector4& v)
    {
        return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
                m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
                m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
                m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
    }
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b)
    {
        for (int i = 0; i < 4; ++i)
            if (!(a.GetColumn(i) == b.GetColumn(i))) return false;
        return true;
    }

    // --- statics ---
    // Translation * Rotation * Scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& v);
    static Matrix4x4 Rotate(const Quaternion& q) { return TRS(Vector3::zero, q, Vector3::one); }
    static Matrix4x4 Scale(const Vector3& v);
    static Matrix4x4 Inverse(const Matrix4x4& m) { return m.Inverse(); }
    static Matrix4x4 Transpose(const Matrix4x4& m) { return m.Transpose(); }
    static float Determinant(const Matrix4x4& m) { return m.Determinant(); }
    // The pose of an object at from facing to (not a view matrix).
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);
    // Projection matrices with the clip-space convention of the render module: view space looks
    // down -Z, depth maps to [-1, 1]. fov is the vertical field of view in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

private:
    // The sixteen floats are contiguous, column by column (checked in the source file).
    float* Data() { return reinterpret_cast<float*>(this); }
    const float* Data() const { return reinterpret_cast<const float*>(this); }
};

inline constexpr Matrix4x4 Matrix4x4::identity{};
inline constexpr Matrix4x4 Matrix4x4::zero{Vector4(), Vector4(), Vector4(), Vector4()};

} // namespace Engine
