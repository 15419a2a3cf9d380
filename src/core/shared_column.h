// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>

namespace quorvel {

// One column of point data shared between copies of a curve until one of them writes: a copy
// (an undo step, a duplicated curve) costs a reference, and only the column a command really
// changes is duplicated. Reading never copies; Edit() gives the column to this owner alone.
// The values live in memory of the column's own or in a block the column shares with others
// (the columns of one file read), which stays until its last column goes.
template <typename T>
class SharedColumn {
  public:
    SharedColumn() = default;
    SharedColumn(size_t size, T value) { Assign(size, value); }

    // A column of size values in memory that keeper holds; the caller writes every value.
    static SharedColumn Adopt(std::shared_ptr<void> keeper, T* values, size_t size) {
        SharedColumn column;
        if (size > 0)
            column.column_ = std::make_shared<Block>(Block{std::move(keeper), values, size});
        return column;
    }

    size_t size() const { return column_ ? column_->size : 0; }
    bool empty() const { return size() == 0; }
    const T* data() const { return column_ ? column_->values : nullptr; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    const T& operator[](size_t index) const { return column_->values[index]; }

    // The column for writing; copies it first when another curve still shares it. Pointers
    // into it stay valid until the next copy of the curve or the next Assign.
    std::span<T> Edit() {
        if (!column_) return {};
        if (column_.use_count() > 1) {
            const std::shared_ptr<Block> shared = column_;
            column_ = Own(shared->size);
            std::copy(shared->values, shared->values + shared->size, column_->values);
        }
        return {column_->values, column_->size};
    }

    // Replaces the content by size copies of value; a shared column is left to its other owners.
    void Assign(size_t size, T value) {
        if (size == 0) {
            column_.reset();
            return;
        }
        column_ = Own(size);
        std::fill(column_->values, column_->values + size, value);
    }

    // True when both refer to the same stored column (a copy not yet written to).
    bool SharesWith(const SharedColumn& other) const {
        return column_ != nullptr && column_ == other.column_;
    }

  private:
    struct Block {
        std::shared_ptr<void> keeper;  // owns the memory values point into
        T* values = nullptr;
        size_t size = 0;
    };

    // Memory of this column's own, left for the caller to fill.
    static std::shared_ptr<Block> Own(size_t size) {
        std::shared_ptr<T[]> memory = std::make_shared_for_overwrite<T[]>(size);
        T* values = memory.get();
        return std::make_shared<Block>(Block{std::move(memory), values, size});
    }

    std::shared_ptr<Block> column_;
};

}  // namespace quorvel
