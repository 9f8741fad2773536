// Inside the workload: its data block and the procedures of its second file. Dhrystone is
// written as two separately compiled files, so the procedures of one are ordinary calls
// from the other; the workload keeps that split.
#pragma once

#include <cstdint>
#include <type_traits>

#include "calibra/dhrystone.h"

namespace calibra::workload {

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
extern block_data* g;

// The second file's procedures.
void proc_6(enumeration enum_val_par, enumeration* enum_ref_par);
void proc_7(one_fifty int_1_par_val, one_fifty int_2_par_val, one_fifty* int_par_ref);
void proc_8(arr_1_dim arr_1_par_ref, arr_2_dim arr_2_par_ref, one_fifty int_1_par_val,
            one_fifty int_2_par_val);
enumeration func_1(capital_letter ch_1_par_val, capital_letter ch_2_par_val);
boolean func_2(str_30 str_1_par_ref, str_30 str_2_par_ref);
boolean func_3(enumeration enum_par_val);

}  // namespace calibra::workload
