// Dhrystone 2.0, integer only, as the benchmark's published description gives it.
//
// The benchmark's globals live in one block that run_workload reaches through a pointer, so
// that the copy at the execution area is the memory the measurement touches. The integer
// types are 16 bits wide, as on the reference machine, which is also what lets the data fit
// the block. Every procedure stays out of line, as the benchmark's two separately compiled
// files keep them.
#include "calibra/dhrystone.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace calibra {
namespace {

using one_thirty = std::int16_t;
using one_fifty = std::int16_t;
using capital_letter = char;
using boolean = std::int16_t;
using str_30 = char[31];
using arr_1_dim = one_fifty[50];
using arr_2_dim = one_fifty[50][50];

enum enumeration : std::int16_t { ident_1, ident_2, ident_3, ident_4, ident_5 };

struct record {
    record* ptr_comp;
    enumeration discr;
    union {
        struct {
            enumeration enum_comp;
            one_fifty int_comp;
            char str_comp[31];
        } var_1;
        struct {
            enumeration e_comp_2;
            char str_2_comp[31];
        } var_2;
        struct {
            char ch_1_comp;
            char ch_2_comp;
        } var_3;
    } variant;
};

struct block_data {
    // The two records the published program allocates, in static storage here.
    record glob_record;
    record next_glob_record;
    record* ptr_glob;
    record* next_ptr_glob;
    one_fifty int_glob;
    boolean bool_glob;
    char ch_1_glob;
    char ch_2_glob;
    arr_1_dim arr_1_glob;
    arr_2_dim arr_2_glob;
    str_30 some_string;
    str_30 first_string;
    str_30 second_string;
    str_30 third_string;
};

static_assert(std::is_trivially_copyable_v<block_data>);
static_assert(sizeof(block_data) <= block_bytes);

// The block the running code works on; set for the length of one run.
block_data* g = nullptr;

// The block's own string routines.
[[gnu::noinline]] void copy_string(char* to, const char* from) {
    while ((*to++ = *from++) != '\0') {
    }
}

[[gnu::noinline]] int compare_strings(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

[[gnu::noinline]] void proc_7(one_fifty int_1_par_val, one_fifty int_2_par_val,
                              one_fifty* int_par_ref) {
    const one_fifty int_loc = static_cast<one_fifty>(int_1_par_val + 2);
    *int_par_ref = static_cast<one_fifty>(int_2_par_val + int_loc);
}

[[gnu::noinline]] boolean func_3(enumeration enum_par_val) {
    const enumeration enum_loc = enum_par_val;
    return enum_loc == ident_3 ? 1 : 0;
}

[[gnu::noinline]] void proc_6(enumeration enum_val_par, enumeration* enum_ref_par) {
    *enum_ref_par = enum_val_par;
    if (!func_3(enum_val_par)) *enum_ref_par = ident_4;
    switch (enum_val_par) {
    case ident_1: *enum_ref_par = ident_1; break;
    case ident_2: *enum_ref_par = g->int_glob > 100 ? ident_1 : ident_4; break;
    case ident_3: *enum_ref_par = ident_2; break;
    case ident_4: break;
    case ident_5: *enum_ref_par = ident_3; break;
    }
}

[[gnu::noinline]] void proc_3(record** ptr_ref_par) {
    if (g->ptr_glob != nullptr) *ptr_ref_par = g->ptr_glob->ptr_comp;
    proc_7(10, g->int_glob, &g->ptr_glob->variant.var_1.int_comp);
}

[[gnu::noinline]] void proc_1(record* ptr_val_par) {
    record* next_record = ptr_val_par->ptr_comp;
    *ptr_val_par->ptr_comp = *g->ptr_glob;
    ptr_val_par->variant.var_1.int_comp = 5;
    next_record->variant.var_1.int_comp = ptr_val_par->variant.var_1.int_comp;
    next_record->ptr_comp = ptr_val_par->ptr_comp;
    proc_3(&next_record->ptr_comp);
    if (next_record->discr == ident_1) {
        next_record->variant.var_1.int_comp = 6;
        proc_6(ptr_val_par->variant.var_1.enum_comp, &next_record->variant.var_1.enum_comp);
        next_record->ptr_comp = g->ptr_glob->ptr_comp;
        proc_7(next_record->variant.var_1.int_comp, 10, &next_record->variant.var_1.int_comp);
    } else {
        *ptr_val_par = *ptr_val_par->ptr_comp;
    }
}

[[gnu::noinline]] void proc_2(one_fifty* int_par_ref) {
    one_fifty int_loc = static_cast<one_fifty>(*int_par_ref + 10);
    enumeration enum_loc = ident_2;
    do {
        if (g->ch_1_glob == 'A') {
            int_loc = static_cast<one_fifty>(int_loc - 1);
            *int_par_ref = static_cast<one_fifty>(int_loc - g->int_glob);
            enum_loc = ident_1;
        }
    } while (enum_loc != ident_1);
}

[[gnu::noinline]] void proc_4() {
    const boolean bool_loc = g->ch_1_glob == 'A' ? 1 : 0;
    g->bool_glob = static_cast<boolean>(bool_loc | g->bool_glob);
    g->ch_2_glob = 'B';
}

[[gnu::noinline]] void proc_5() {
    g->ch_1_glob = 'A';
    g->bool_glob = 0;
}

[[gnu::noinline]] void proc_8(arr_1_dim arr_1_par_ref, arr_2_dim arr_2_par_ref,
                              one_fifty int_1_par_val, one_fifty int_2_par_val) {
    const one_fifty int_loc = static_cast<one_fifty>(int_1_par_val + 5);
    arr_1_par_ref[int_loc] = int_2_par_val;
    arr_1_par_ref[int_loc + 1] = arr_1_par_ref[int_loc];
    arr_1_par_ref[int_loc + 30] = int_loc;
    for (one_fifty int_index = int_loc; int_index <= int_loc + 1; ++int_index)
        arr_2_par_ref[int_loc][int_index] = int_loc;
    arr_2_par_ref[int_loc][int_loc - 1] = static_cast<one_fifty>(arr_2_par_ref[int_loc][int_loc - 1] + 1);
    arr_2_par_ref[int_loc + 20][int_loc] = arr_1_par_ref[int_loc];
    g->int_glob = 5;
}

[[gnu::noinline]] enumeration func_1(capital_letter ch_1_par_val, capital_letter ch_2_par_val) {
    const capital_letter ch_1_loc = ch_1_par_val;
    const capital_letter ch_2_loc = ch_1_loc;
    if (ch_2_loc != ch_2_par_val) return ident_1;
    g->ch_1_glob = ch_1_loc;
    return ident_2;
}

[[gnu::noinline]] boolean func_2(str_30 str_1_par_ref, str_30 str_2_par_ref) {
    one_thirty int_loc = 2;
    capital_letter ch_loc = '\0';
    while (int_loc <= 2) {
        if (func_1(str_1_par_ref[int_loc], str_2_par_ref[int_loc + 1]) == ident_1) {
            ch_loc = 'A';
            int_loc = static_cast<one_thirty>(int_loc + 1);
        }
    }
    if (ch_loc >= 'W' && ch_loc < 'Z') int_loc = 7;
    if (ch_loc == 'R') return 1;
    if (compare_strings(str_1_par_ref, str_2_par_ref) > 0) {
        int_loc = static_cast<one_thirty>(int_loc + 7);
        g->int_glob = int_loc;
        return 1;
    }
    return 0;
}

// The block's initial image: the string texts in place, everything else zero.
const block_data& initial_block() {
    static const block_data image = [] {
        block_data b{};
        std::strcpy(b.some_string, "DHRYSTONE PROGRAM, SOME STRING");
        std::strcpy(b.first_string, "DHRYSTONE PROGRAM, 1'ST STRING");
        std::strcpy(b.second_string, "DHRYSTONE PROGRAM, 2'ND STRING");
        std::strcpy(b.third_string, "DHRYSTONE PROGRAM, 3'RD STRING");
        return b;
    }();
    return image;
}

void take_finals(const block_data& b, dhrystone_finals& f) {
    f.int_glob = b.int_glob;
    f.bool_glob = b.bool_glob;
    f.ch_1_glob = b.ch_1_glob;
    f.ch_2_glob = b.ch_2_glob;
    f.arr_1_glob_8 = b.arr_1_glob[8];
    f.arr_2_glob_8_7 = b.arr_2_glob[8][7];
    f.ptr_glob_discr = b.ptr_glob->discr;
    f.ptr_glob_enum_comp = b.ptr_glob->variant.var_1.enum_comp;
    f.ptr_glob_int_comp = b.ptr_glob->variant.var_1.int_comp;
    std::memcpy(f.ptr_glob_str_comp, b.ptr_glob->variant.var_1.str_comp, sizeof f.ptr_glob_str_comp);
    f.next_discr = b.next_ptr_glob->discr;
    f.next_enum_comp = b.next_ptr_glob->variant.var_1.enum_comp;
    f.next_int_comp = b.next_ptr_glob->variant.var_1.int_comp;
    std::memcpy(f.next_str_comp, b.next_ptr_glob->variant.var_1.str_comp, sizeof f.next_str_comp);
}

}  // namespace

void copy_workload_block(std::uint8_t* where) {
    static_assert(sizeof(block_data) <= block_bytes);
    // The image is block_data followed by zeros up to the block's end.
    std::uint8_t image[block_bytes] = {};
    std::memcpy(image, &initial_block(), sizeof(block_data));
    std::memmove(where, image, block_bytes);
}

void run_workload(std::uint8_t* block, long runs, dhrystone_finals* finals) {
    g = std::launder(reinterpret_cast<block_data*>(block));

    one_fifty int_1_loc = 0;
    one_fifty int_2_loc = 0;
    one_fifty int_3_loc = 0;
    enumeration enum_loc = ident_1;
    str_30 str_1_loc;
    str_30 str_2_loc;

    g->next_ptr_glob = &g->next_glob_record;
    g->ptr_glob = &g->glob_record;
    g->ptr_glob->ptr_comp = g->next_ptr_glob;
    g->ptr_glob->discr = ident_1;
    g->ptr_glob->variant.var_1.enum_comp = ident_3;
    g->ptr_glob->variant.var_1.int_comp = 40;
    copy_string(g->ptr_glob->variant.var_1.str_comp, g->some_string);
    copy_string(str_1_loc, g->first_string);
    g->arr_2_glob[8][7] = 10;

    for (long run_index = 0; run_index < runs; ++run_index) {
        proc_5();
        proc_4();
        int_1_loc = 2;
        int_2_loc = 3;
        copy_string(str_2_loc, g->second_string);
        enum_loc = ident_2;
        g->bool_glob = static_cast<boolean>(!func_2(str_1_loc, str_2_loc));
        while (int_1_loc < int_2_loc) {
            int_3_loc = static_cast<one_fifty>(5 * int_1_loc - int_2_loc);
            proc_7(int_1_loc, int_2_loc, &int_3_loc);
            int_1_loc = static_cast<one_fifty>(int_1_loc + 1);
        }
        proc_8(g->arr_1_glob, g->arr_2_glob, int_1_loc, int_3_loc);
        proc_1(g->ptr_glob);
        for (capital_letter ch_index = 'A'; ch_index <= g->ch_2_glob; ++ch_index) {
            if (enum_loc == func_1(ch_index, 'C')) {
                proc_6(ident_1, &enum_loc);
                copy_string(str_2_loc, g->third_string);
                int_2_loc = static_cast<one_fifty>(run_index);
                g->int_glob = static_cast<one_fifty>(run_index);
            }
        }
        int_2_loc = static_cast<one_fifty>(int_2_loc * int_1_loc);
        int_1_loc = static_cast<one_fifty>(int_2_loc / int_3_loc);
        int_2_loc = static_cast<one_fifty>(7 * (int_2_loc - int_3_loc) - int_1_loc);
        proc_2(&int_1_loc);
    }

    if (finals != nullptr) {
        take_finals(*g, *finals);
        finals->int_1_loc = int_1_loc;
        finals->int_2_loc = int_2_loc;
        finals->int_3_loc = int_3_loc;
        finals->enum_loc = enum_loc;
        std::memcpy(finals->str_1_loc, str_1_loc, sizeof str_1_loc);
        std::memcpy(finals->str_2_loc, str_2_loc, sizeof str_2_loc);
    }
    g = nullptr;
}

}  // namespace calibra
