// Dhrystone 2.0, integer only, as the benchmark's published description gives it: the main
// loop and the procedures of its first file here, those of its second in
// dhrystone_procs.cpp, and the C library's strcpy and strcmp, as the benchmark calls them.
//
// The benchmark's globals live in one block that run_workload reaches through a pointer, so
// that the copy at the execution area is the memory the measurement touches. The integer
// types are 16 bits wide, as on the reference machine, which is also what lets the data fit
// the block.
#include <cstring>
#include <new>

#include "calibra/dhrystone_block.h"

namespace calibra {
namespace workload {

block_data* g = nullptr;

namespace {

void proc_3(record** ptr_ref_par) {
    if (g->ptr_glob != nullptr) *ptr_ref_par = g->ptr_glob->ptr_comp;
    proc_7(10, g->int_glob, &g->ptr_glob->variant.var_1.int_comp);
}

void proc_1(record* ptr_val_par) {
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

void proc_2(one_fifty* int_par_ref) {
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

void proc_4() {
    const boolean bool_loc = g->ch_1_glob == 'A' ? 1 : 0;
    g->bool_glob = static_cast<boolean>(bool_loc | g->bool_glob);
    g->ch_2_glob = 'B';
}

void proc_5() {
    g->ch_1_glob = 'A';
    g->bool_glob = 0;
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
}  // namespace workload

using namespace workload;

void copy_workload_block(std::uint8_t* where) {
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
    std::strcpy(g->ptr_glob->variant.var_1.str_comp, g->some_string);
    std::strcpy(str_1_loc, g->first_string);
    g->arr_2_glob[8][7] = 10;

    for (long run_index = 0; run_index < runs; ++run_index) {
        proc_5();
        proc_4();
        int_1_loc = 2;
        int_2_loc = 3;
        std::strcpy(str_2_loc, g->second_string);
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
                std::strcpy(str_2_loc, g->third_string);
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
