// The workload's second file: the procedures the main loop reaches through ordinary calls.
#include <cstring>

#include "calibra/dhrystone_block.h"

namespace calibra::workload {

// Carries out the enumeration mapping, 16-bit sums, array writes and string comparison that each
// pass of the main loop needs. Results go back through pointers, return values and the shared
// block g, which run_workload must set before the first call. Some steps also leave values in the
// block that later procedures read.
void proc_6(enumeration enum_val_par, enumeration* enum_ref_par) {
    *enum_ref_par = enum_val_par;
    // Of the five enumerators only ident_4 keeps this default; the switch overwrites the result
    // for the others.
    if (!func_3(enum_val_par)) *enum_ref_par = ident_4;
    switch (enum_val_par) {
    case ident_1: *enum_ref_par = ident_1; break;
    case ident_2: *enum_ref_par = g->int_glob > 100 ? ident_1 : ident_4; break;
    case ident_3: *enum_ref_par = ident_2; break;
    case ident_4: break;
    case ident_5: *enum_ref_par = ident_3; break;
    }
}

void proc_7(one_fifty int_1_par_val, one_fifty int_2_par_val, one_fifty* int_par_ref) {
    const one_fifty int_loc = static_cast<one_fifty>(int_1_par_val + 2);
    *int_par_ref = static_cast<one_fifty>(int_2_par_val + int_loc);
}

void proc_8(arr_1_dim arr_1_par_ref, arr_2_dim arr_2_par_ref, one_fifty int_1_par_val,
            one_fifty int_2_par_val) {
    // The main loop passes 3 and 7, so int_loc is 8. The indexes below stay inside the arrays only
    // for a first value from -4 to 14.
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

enumeration func_1(capital_letter ch_1_par_val, capital_letter ch_2_par_val) {
    const capital_letter ch_1_loc = ch_1_par_val;
    const capital_letter ch_2_loc = ch_1_loc;
    if (ch_2_loc != ch_2_par_val) return ident_1;
    // proc_2 loops until ch_1_glob is 'A', so a match on another letter must not be left in place
    // when it runs.
    g->ch_1_glob = ch_1_loc;
    return ident_2;
}

boolean func_2(str_30 str_1_par_ref, str_30 str_2_par_ref) {
    one_thirty int_loc = 2;
    capital_letter ch_loc = '\0';
    while (int_loc <= 2) {
        // The index advances only when the letters differ; equal ones would repeat the loop
        // forever. The workload's strings give 'R' against 'Y', so one pass is enough.
        if (func_1(str_1_par_ref[int_loc], str_2_par_ref[int_loc + 1]) == ident_1) {
            ch_loc = 'A';
            int_loc = static_cast<one_thirty>(int_loc + 1);
        }
    }
    if (ch_loc >= 'W' && ch_loc < 'Z') int_loc = 7;
    if (ch_loc == 'R') return 1;
    if (std::strcmp(str_1_par_ref, str_2_par_ref) > 0) {
        int_loc = static_cast<one_thirty>(int_loc + 7);
        g->int_glob = int_loc;
        return 1;
    }
    return 0;
}

boolean func_3(enumeration enum_par_val) {
    const enumeration enum_loc = enum_par_val;
    return enum_loc == ident_3 ? 1 : 0;
}

}  // namespace calibra::workload
